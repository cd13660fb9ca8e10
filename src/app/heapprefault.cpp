// SPDX-License-Identifier: MIT
#include "app/heapprefault.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace {

// Below the allocator's mmap threshold, so that each block comes from the heap.
constexpr std::size_t BlockSize = 64 * 1024;

char *pageAligned(void *address)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(address) + page - 1) & ~(page - 1));
}

} // namespace

std::size_t prefaultHeap(std::size_t bytes)
{
    // The heap grows by this much beyond what a request needs, and keeps this
    // much free at its top when it shrinks.
    if (bytes == 0 || bytes > INT_MAX || mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1)
        return 0;
    const void *const breakBefore = sbrk(0);
    std::array<void *, 64> blocks{};
    std::size_t count = 0;
    // The first block that does not fit in the heap as it is grows it.
    while (count < blocks.size() && sbrk(0) == breakBefore) {
        blocks[count] = std::malloc(BlockSize);
        if (!blocks[count])
            break;
        ++count;
    }
    char *const breakAfter = static_cast<char *>(sbrk(0));
    std::size_t resident = 0;
    if (count > 0 && breakAfter != breakBefore) {
        char *const start = pageAligned(blocks[0]);
        if (start < breakAfter
            && madvise(start, static_cast<std::size_t>(breakAfter - start), MADV_POPULATE_WRITE) == 0)
            resident = static_cast<std::size_t>(breakAfter - start);
    }
    while (count > 0)
        std::free(blocks[--count]);
    return resident;
}
