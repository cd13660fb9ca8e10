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

// 64-bit, like the sums in titleBarOnSomeScreen, so that coordinates near the limits of int do not
// overflow.
constexpr qint64 TitleBarRows = 20;
constexpr qint64 TitleBarWidth = 100;

// Looks a name up without creating it (the 1 asks for existing atoms only), so a name no client
// has used gives XCB_ATOM_NONE. Replies come from malloc and are freed here.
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
    // The length counts 32-bit units, so at most 1024 values are read; the 0 after the connection
    // keeps the property from being deleted.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        // An unset property answers with no type and format 0, and so fails this test. The value
        // length is in bytes: 16 bytes make 4 values.
        if (reply->format == 32 && reply->type == type) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return values;
}

// On X11 with a window manager that states frames: the window's frame in
// device pixels, or nothing yet. Not asked: no X11, or no such window
// manager.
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
    const auto side = [&sides](int i) { return int(std::min(sides[i], 0xffffu)); };
    return std::optional<QMargins>(QMargins(side(0), side(2), side(1), side(3)));
}

// A frame's sides in device pixels as logical ones, like the window's
// geometry in Qt. Rounded up, the frame is never taken for smaller than it
// is.
QMargins logicalFrame(QMargins device, qreal ratio)
{
    const auto logical = [ratio](int side) { return int(std::ceil(side / ratio)); };
    return {logical(device.left()), logical(device.top()), logical(device.right()), logical(device.bottom())};
}

} // namespace

std::optional<QMargins> frameMargins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return std::nullopt;
    if (const auto stated = statedFrameExtents(window)) {
        if (!*stated)
            return std::nullopt;
        return logicalFrame(**stated, window->devicePixelRatioF());
    }
    const QMargins margins = handle->frameMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

QPoint screenCentrePosition(QSize outerSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1920 wide, a window of 801 starts 559 in; one of 2000 would give -40 and is held
    // at 0.
    return {screen.x() + std::max(0, (screen.width() - outerSize.width()) / 2),
            screen.y() + std::max(0, (screen.height() - outerSize.height()) / 2)};
}

QPoint centredFramePosition(QRect screen, QSize inner, QMargins deviceFrame, qreal ratio)
{
    // Along one direction, relative to the screen's origin (which Qt keeps
    // the same in both units): the logical start of the inner window whose
    // frame's gaps on the screen, in device pixels, come nearest to equal.
    // Qt puts a logical start `at` at round(at * ratio) device pixels.
    const auto centre = [ratio](qint64 screenLength, qint64 innerLength, int before, int after) {
        const qint64 screenDevice = std::llround(double(screenLength) * ratio);
        const qint64 outerDevice = std::llround(double(innerLength) * ratio) + before + after;
        const double innerStart = std::max(0.0, double(screenDevice - outerDevice) / 2) + before;
        const auto offBy = [&](qint64 at) { return std::abs(double(std::llround(double(at) * ratio)) - innerStart); };
        const qint64 first = qint64(std::floor(innerStart / ratio));
        const qint64 best = offBy(first + 1) < offBy(first) ? first + 1 : first;
        // Never above or left of the screen's corner.
        return std::max(best, qint64(std::ceil(before / ratio)));
    };
    const QMargins logical = logicalFrame(deviceFrame, ratio);
    const qint64 x = centre(screen.width(), inner.width(), deviceFrame.left(), deviceFrame.right());
    const qint64 y = centre(screen.height(), inner.height(), deviceFrame.top(), deviceFrame.bottom());
    return {int(screen.x() + x - logical.left()), int(screen.y() + y - logical.top())};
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

QPoint fittedFramePosition(QPoint position, QSize inner, QMargins deviceFrame, QRect available, QPoint origin,
                           qreal ratio)
{
    const QMargins logical = logicalFrame(deviceFrame, ratio);
    const QPoint fitted = fittedPosition(position, inner.grownBy(logical), available);
    // Along one direction, relative to the origin: Qt puts the inner window
    // at round(start * ratio) device pixels, round(length * ratio) long. Of
    // the area, a logical edge e is a device edge within half a logical
    // pixel of e * ratio: the frame is kept inside the narrowest such area.
    const auto fit = [ratio](qint64 at, qint64 length, int before, int after, qint64 start, qint64 end, int up) {
        const auto device = [ratio](qint64 value) { return std::llround(double(value) * ratio); };
        const qint64 low = qint64(std::ceil((double(start) + 0.5) * ratio)) - 1;
        const qint64 high = qint64(std::ceil((double(end) - 0.5) * ratio));
        const auto first = [&](qint64 p) { return device(p + up) - before; };
        const auto last = [&](qint64 p) { return device(p + up) + device(length) + after; };
        // A rounding moves the frame by a device pixel or two at most.
        for (int step = 0; step < 4 && last(at) > high && first(at - 1) >= low; ++step)
            --at;
        for (int step = 0; step < 4 && first(at) < low; ++step)
            ++at;
        return at;
    };
    if (ratio == 1.0)
        return fitted;
    const qint64 x = fit(qint64(fitted.x()) - origin.x(), inner.width(), deviceFrame.left(), deviceFrame.right(),
                         qint64(available.x()) - origin.x(), qint64(available.x()) + available.width() - origin.x(),
                         logical.left());
    const qint64 y = fit(qint64(fitted.y()) - origin.y(), inner.height(), deviceFrame.top(), deviceFrame.bottom(),
                         qint64(available.y()) - origin.y(), qint64(available.y()) + available.height() - origin.y(),
                         logical.top());
    return {int(x + origin.x()), int(y + origin.y())};
}

QPoint fittedPosition(const QWidget *window, QPoint position, QRect available, QPoint origin)
{
    const qreal ratio = window->devicePixelRatioF();
    QMargins device;
    if (window->windowHandle()) {
        if (const auto stated = statedFrameExtents(window); stated && *stated) {
            device = **stated;
        } else if (const auto margins = frameMargins(window)) {
            const auto scaled = [ratio](int side) { return int(std::lround(side * ratio)); };
            device = QMargins(scaled(margins->left()), scaled(margins->top()), scaled(margins->right()),
                              scaled(margins->bottom()));
        }
    }
    return fittedFramePosition(position, window->size(), device, available, origin, ratio);
}

QPoint framePosition(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return window->pos();
    const QMargins margins = frameMargins(window).value_or(QMargins());
    // An inner window at (104, 124) with margins of 4 left and 24 top has its frame at (100, 100).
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
    // With no frame, or one not known yet, inner and outer corner are taken as the same.
    if (!frame || frame->isNull()) {
        window->move(position);
        return;
    }
    // The inner window goes inside the frame. Asking for the frame's place
    // instead leaves it to the window manager's reading of the request,
    // and some read it as the inner window's place.
    window->setGeometry(QRect(position + QPoint(frame->left(), frame->top()), window->size()));
}

QPoint screenCentrePosition(const QWidget *window)
{
    // Where the window manager states the frame in device pixels, the gaps
    // are evened out in those.
    if (window->windowHandle()) {
        if (const auto stated = statedFrameExtents(window); stated && *stated && !(*stated)->isNull()) {
            return centredFramePosition(QGuiApplication::primaryScreen()->geometry(), window->size(), **stated,
                                        window->devicePixelRatioF());
        }
    }
    return screenCentrePosition(frameSize(window));
}

void moveToScreenCentre(QWidget *window)
{
    moveFrameTo(window, screenCentrePosition(window));
}

bool titleBarOnSomeScreen(QPoint framePosition, int outerWidth)
{
    const qint64 left = framePosition.x();
    const qint64 top = framePosition.y();
    // At least 1, so that a zero or negative width still needs a pixel on a screen.
    const qint64 width = std::max(outerWidth, 1);
    const qint64 needed = std::min(width, TitleBarWidth);
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen *screen) {
        const QRect area = screen->geometry();
        // Negative when the two lie apart. A frame at -50, 120 wide, overlaps a screen starting at
        // 0 by 70, short of the 100 needed.
        const qint64 overlap = std::min(left + width, qint64(area.x()) + area.width())
                               - std::max(left, qint64(area.x()));
        // Each screen is judged alone: a bar with 60 pixels on either of two screens fails. On a
        // screen of 1080 rows starting at 0, the lowest top that passes is 1060.
        return overlap >= needed && top >= area.y() && top + TitleBarRows <= qint64(area.y()) + area.height();
    });
}

bool platformReportsWindowPosition()
{
    // A prefix test, since the platform plugin may also be called "wayland-egl".
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace controls
