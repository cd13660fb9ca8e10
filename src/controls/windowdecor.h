// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace controls {

// The buttons a top-level window's title bar offers.
enum class BorderIcons {
    None, // no system menu and no caption buttons
    MaximizeOnly, // a maximise box, no system menu, no close or minimise box
};

// Keeps a top-level window's title bar to `icons` under X11 window managers
// that read the Motif hints: Qt states only what the window may do (their
// functions), and some managers (Openbox) draw their buttons from what the
// hints say to show (their decorations). The hints are written again each
// time the window is shown. Elsewhere nothing happens.
void keepBorderIcons(QWidget *window, BorderIcons icons);

// Writes the hints again, after Qt has rewritten them on a change of the
// shown window's flags (such as stay-on-top).
void renewBorderIcons(QWidget *window);

// Gives a top-level window of the program the X11 input focus back where no
// window manager hands it out: when a window over it closes, X puts the
// focus on the root window, and Qt's own request, stamped with the time of
// the last event it saw, is older than that change and ignored by the
// server. Does nothing under a window manager or outside X11.
void takeInputFocusWithoutWindowManager(QWidget *window);

} // namespace controls
