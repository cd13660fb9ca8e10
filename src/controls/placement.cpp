// SPDX-License-Identifier: MIT
#include "controls/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace controls {

QPoint screenCentrePosition(QSize outerSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + std::max(0, (screen.width() - outerSize.width()) / 2),
            screen.y() + std::max(0, (screen.height() - outerSize.height()) / 2)};
}

QPoint framePosition(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle())
        return handle->framePosition();
    return window->pos();
}

QSize frameSize(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle())
        return window->size().grownBy(handle->frameMargins());
    return window->frameGeometry().size();
}

void moveFrameTo(QWidget *window, QPoint position)
{
    QWindow *handle = window->windowHandle();
    if (!handle || handle->frameMargins().isNull()) {
        window->move(position);
        return;
    }
    // The inner window goes inside the frame. Asking for the frame's place
    // instead leaves it to the window manager's reading of the request,
    // and some read it as the inner window's place.
    const QMargins frame = handle->frameMargins();
    window->setGeometry(QRect(position + QPoint(frame.left(), frame.top()), window->size()));
}

void moveToScreenCentre(QWidget *window)
{
    moveFrameTo(window, screenCentrePosition(frameSize(window)));
}

bool reachableOnSomeScreen(const QRect &frame)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&](const QScreen *screen) { return screen->geometry().intersects(frame); });
}

bool platformReportsWindowPosition()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace controls
