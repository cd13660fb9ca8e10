#pragma once

#include <QFont>

namespace controls {

// The window font at a given pixel height: "MS Sans Serif" where the
// machine has it, else the nearest sans-serif face.
QFont sansSerifFont(int pixelSize, bool bold = false);

} // namespace controls
