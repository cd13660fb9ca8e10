// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace controls {

// Runs `build` once, when `widget` is first shown (at once if it is shown
// already): for content that costs time to make and is not seen at start.
void whenFirstShown(QWidget *widget, std::function<void()> build);

} // namespace controls
