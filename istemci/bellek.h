#pragma once
// Process-wide memory settings for programs that move bulk data.

namespace istemci {

// Makes glibc's malloc keep freed memory for reuse instead of handing it back
// to the kernel; call once at process start, before any thread is started.
void bellekAyarla();

}  // namespace istemci
