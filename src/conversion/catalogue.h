// SPDX-License-Identifier: MIT
#pragma once

#include "conversion/page.h"

#include <optional>
#include <span>
#include <string_view>

namespace conversion {

// One conversion: the caption shown on its radio button and its factor.
// The factors 1.0 and 2.0 are not multipliers but the codes of the two
// temperature formulas.
struct ConversionItem {
    std::string_view caption;
    double factor;
};

// Where a group stands: on which of the main window's pages, its frame in
// pixels on that page, and its place in the page's tab order (0 first).
struct GroupPlacement {
    struct Frame {
        int left, top, width, height;
    };
    Page page;
    Frame frame;
    int tabOrder;
};

// One radio group of conversions as the main window shows it.
struct ConversionGroup {
    std::string_view name;
    std::string_view caption;
    int columns;
    std::span<const ConversionItem> items;
    GroupPlacement placement;
};

// The factors of the two temperature items select a formula instead of
// multiplying; no other item uses these values.
inline constexpr double FahrenheitToCelsiusCode = 1.0;
inline constexpr double CelsiusToFahrenheitCode = 2.0;

// The 22 groups in the order of the main window's ConversionGroups list.
std::span<const ConversionGroup> conversionCatalogue();

// The factor of item `index` of group `group` (0-based position in the
// catalogue); nothing for an index outside the group, -1 included.
std::optional<double> factorOf(std::size_t group, int index);

} // namespace conversion
