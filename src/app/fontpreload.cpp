// SPDX-License-Identifier: MIT
#include "app/fontpreload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

std::future<void> preloadFontConfiguration()
{
    try {
        // FcInit is what Qt's font database calls first; once it has run,
        // that call returns at once.
        return std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error &) {
        return {};
    }
}
