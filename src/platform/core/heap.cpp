/*
 * Sets the fast bin limit of glibc's malloc to zero.
 */
#include "platform/core/heap.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

void tuneHeap() {
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace plat
