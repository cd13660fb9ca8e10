// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

#include <QtGlobal>

// Held while the application connects to the display. When no window
// system can be started (no display set, one that does not answer, a
// platform plugin that is not installed) the program ends there with one
// line on standard error that says why and how to start it, and exit
// status 1, instead of Qt's abort and core file. What Qt and the display
// libraries print meanwhile is held back and, once the application has
// started, handed on to standard error as it was.
class DisplayStartGuard
{
public:
    DisplayStartGuard();
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard &) = delete;
    DisplayStartGuard &operator=(const DisplayStartGuard &) = delete;

    // The application has started: standard error is given back.
    void started();

private:
    bool m_active = false;
};

// The line said when no window system could be started: `messages` are
// what Qt said while it tried; `display` and `waylandDisplay` the values
// of DISPLAY and WAYLAND_DISPLAY (null when unset).
QByteArray displayFailureLine(const QStringList &messages, const QByteArray &display, const QByteArray &waylandDisplay);
