#include "bellek.h"

#include <malloc.h>

namespace istemci {

void bellekAyarla() {
  // Chunk buffers are ~700 KB. Above the default thresholds every one is a
  // fresh mapping, or its pages go back on free, and the next chunk faults
  // them in again (~175 faults each, costly on a virtual machine).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace istemci
