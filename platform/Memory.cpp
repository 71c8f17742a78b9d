#include "platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace xq {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Both limits are set together: setting one switches off glibc's own
    // adjustment of the other.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace xq
