// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The red check mark of the OK buttons, 16 x 16, with a grey image of it
// for the disabled state.
QIcon checkGlyph();
