// SPDX-License-Identifier: MIT
#include "controls/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace controls {

namespace {

constexpr qint64 TitleBarRows = 20;
constexpr qint64 TitleBarWidth = 100;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)),
                                                            name);
    if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

// A window's 32-bit property, as a list of values; empty when unset.
QList<quint32> cardinals(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QList<quint32> values;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == type) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return values;
}

// On X11 with a window manager that states frames: the window's frame, or
// nothing yet. Not asked: no X11, or no such window manager.
std::optional<std::optional<QMargins>> statedFrameExtents(const QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (extents == XCB_ATOM_NONE || !screen
        || !cardinals(connection, screen->root, supported, XCB_ATOM_ATOM).contains(quint32(extents)))
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QList<quint32> sides = cardinals(connection, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL);
    if (sides.size() != 4)
        return std::optional<QMargins>();
    // The stated sides are device pixels; the window's geometry in Qt is
    // logical. Rounded up, the frame is never taken for smaller than it is.
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](quint32 side) { return int(std::ceil(qreal(std::min(side, 0xffffu)) / ratio)); };
    return std::optional<QMargins>(
        QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]), logical(sides[3])));
}

} // namespace

std::optional<QMargins> frameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return std::nullopt;
    if (const auto stated = statedFrameExtents(window))
        return *stated;
    const QMargins margins = handle->frameMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

QPoint screenCentrePosition(QSize outerSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + std::max(0, (screen.width() - outerSize.width()) / 2),
            screen.y() + std::max(0, (screen.height() - outerSize.height()) / 2)};
}

QPoint fittedPosition(QPoint position, QSize outerSize, QRect available)
{
    // Along one direction: inside [start, start + room) where it fits, at
    // `start` where it cannot.
    const auto fit = [](qint64 at, qint64 length, qint64 start, qint64 room) {
        if (length > room)
            return start;
        return std::clamp(at, start, start + room - length);
    };
    return {int(fit(position.x(), std::max(outerSize.width(), 0), available.x(), available.width())),
            int(fit(position.y(), std::max(outerSize.height(), 0), available.y(), available.height()))};
}

QPoint framePosition(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return window->pos();
    const QMargins margins = frameMargins(window).value_or(QMargins());
    return handle->geometry().topLeft() - QPoint(margins.left(), margins.top());
}

QSize frameSize(const QWidget *window)
{
    if (!window->windowHandle())
        return window->frameGeometry().size();
    return window->size().grownBy(frameMargins(window).value_or(QMargins()));
}

void moveFrameTo(QWidget *window, QPoint position)
{
    const std::optional<QMargins> frame = frameMargins(window);
    if (!frame || frame->isNull()) {
        window->move(position);
        return;
    }
    // The inner window goes inside the frame. Asking for the frame's place
    // instead leaves it to the window manager's reading of the request,
    // and some read it as the inner window's place.
    window->setGeometry(QRect(position + QPoint(frame->left(), frame->top()), window->size()));
}

void moveToScreenCentre(QWidget *window)
{
    moveFrameTo(window, screenCentrePosition(frameSize(window)));
}

bool titleBarOnSomeScreen(QPoint framePosition, int outerWidth)
{
    const qint64 left = framePosition.x();
    const qint64 top = framePosition.y();
    const qint64 width = std::max(outerWidth, 1);
    const qint64 needed = std::min(width, TitleBarWidth);
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen *screen) {
        const QRect area = screen->geometry();
        const qint64 overlap = std::min(left + width, qint64(area.x()) + area.width())
                               - std::max(left, qint64(area.x()));
        return overlap >= needed && top >= area.y() && top + TitleBarRows <= qint64(area.y()) + area.height();
    });
}

bool platformReportsWindowPosition()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace controls
