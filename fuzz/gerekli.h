#pragma once
// A property check that holds in every build: a violation aborts, so the
// fuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

#define GEREKLI(kosul)                                                              \
  do {                                                                              \
    if (!(kosul)) {                                                                 \
      std::fprintf(stderr, "ihlal: %s (%s:%d)\n", #kosul, __FILE__, __LINE__);     \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
