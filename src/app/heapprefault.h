// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Grows the heap by about `bytes` at once and makes those pages resident in
// one call, where start-up would otherwise fault them in one at a time as it
// allocates; on a virtual machine each such fault costs microseconds. The
// heap then keeps that much free memory at its top instead of giving it
// back at the next free. Returns how many bytes were made resident: 0 when
// the allocator has no heap to grow or the kernel cannot populate pages.
std::size_t prefaultHeap(std::size_t bytes);
