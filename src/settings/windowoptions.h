// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace settings {

// The options that persist between runs, as the main window holds them
// for the whole run.
struct WindowOptions {
    // Decimal places of the shown result: 0 … 10 from the menu, any
    // integer from the stored settings.
    std::int32_t DecimalNumber = 0;
    // 1: the main window opens centred on the screen.
    std::int32_t CenterFlag = 0;
    // 1: the main window stays above other windows.
    std::int32_t StayOnTopFlag = 0;
};

} // namespace settings
