#pragma once

#include <cstdint>

// The program-wide options: loaded while the main window is created and
// written back by Exit.
namespace settings {

// Decimal places of the shown result: 0 … 10 from the menu, any integer
// from the stored settings.
inline std::int32_t DecimalNumber = 0;
// 1: the main window opens centred on the screen.
inline std::int32_t CenterFlag = 0;
// 1: the main window stays above other windows.
inline std::int32_t StayOnTopFlag = 0;

} // namespace settings
