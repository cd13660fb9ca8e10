// SPDX-License-Identifier: MIT
#include "app/fontpreload.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <system_error>

std::future<void> preloadFontConfiguration()
{
    // One allocation arena for the whole program: a thread's own arena would
    // keep what fontconfig frees while reading, where nothing else reuses it.
    mallopt(M_ARENA_MAX, 1);
    try {
        // FcInit is what Qt's font database calls first; once it has run,
        // that call returns at once.
        return std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error &) {
        return {};
    }
}
