#include "platform/Memory.h"

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace xq {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Both limits are set together: setting one switches off glibc's own
    // adjustment of the other.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    BackTheHeapWithLargePages();
#endif
}

void BackTheHeapWithLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    constexpr std::size_t kReserve = 64 * 1024 * 1024;
    // The heap grows by the reserve at once; the system is then asked to
    // back that stretch with large pages as it is first touched.
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    // Threads take from the same heap rather than arenas of their own in
    // small pages: the check's helper threads faulted in 2,000 pages.
    mallopt(M_ARENA_MAX, 1);
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* volatile probe = malloc(256 * 1024);  // volatile: the pair is not optimised away
    free(probe);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = after & ~(kLargePage - 1);
    // Without large pages on the system this changes nothing.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

}  // namespace xq
