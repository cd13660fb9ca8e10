// SPDX-License-Identifier: MIT
#pragma once

namespace conversion {

// The main window's eight pages, in the order of their tabs: the catalogue
// puts each group on one of them, and the window builds them in this order
// with their captions, groups, calendar and reference panels.
enum class Page {
    Length,
    Weight,
    Area,
    Volume,
    Velocity,
    TemperaturesAndDates,
    PressuresEnergyPowerFuel,
    AboutTheAuthor,
};

inline constexpr int PageCount = 8;

} // namespace conversion
