// SPDX-License-Identifier: MIT
#pragma once

#include "settings/windowoptions.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace settings {

// Loads and saves the window options and the window's position in the
// settings file, under the key "Software\Brantwick", section "Calvane",
// one decimal value each: "Decimal Number", "Left", "Top", "Center" and
// "StayOnTop".
class OptionsStore
{
public:
    struct Stored {
        WindowOptions options;
        QPoint position;
        // Whether Left or Top was read from the settings; false at the
        // first start, when `position` is the one given to load().
        bool positionStored = false;
    };

    // Reads the five values; a missing or unreadable one gives its default
    // (0, or `position` for Left and Top), as all do when the settings file
    // is no regular file or is too large. Creates the key when missing.
    static Stored load(QPoint position);

    // Writes the five values in order; Left and Top only with a position
    // (without one, the stored position stays as it is). Throws
    // RegistryError at the first value that cannot be stored; the ones
    // before it stay written.
    static void save(const WindowOptions &options, std::optional<QPoint> position);
};

} // namespace settings
