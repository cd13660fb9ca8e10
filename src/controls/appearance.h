// SPDX-License-Identifier: MIT
#pragma once

#include "controls/designcolours.h"

#include <QColor>
#include <QFont>
#include <QStringList>

class QWidget;

namespace controls {

// The window font at a given pixel height: "MS Sans Serif" where the
// machine has it, else the nearest sans-serif face.
QFont sansSerifFont(int pixelSize, bool bold = false);

// The same, for texts laid out for that face's narrow letters (the
// reference texts): "MS Sans Serif" where the machine has it, else a
// narrow sans-serif face, so their lines fit as they were written.
QFont narrowSansSerifFont(int pixelSize, bool bold = false);

// The first of the families that is installed, else the system's own.
QString firstInstalledFamily(const QStringList &families);

} // namespace controls
