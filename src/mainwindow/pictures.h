// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

// The main window's pictures, drawn when the window is built.

// The banner's 32 x 32 picture: a ruler under a two-way arrow.
QPixmap bannerIcon();
// The 32 x 32 picture beside the mail link: a letter.
QPixmap mailIcon();
// A Union flag waving on a pole, 68 x 50, transparent around it.
QPixmap unionFlag();
