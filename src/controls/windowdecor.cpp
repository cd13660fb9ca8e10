// SPDX-License-Identifier: MIT
#include "controls/windowdecor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace controls {

namespace {

// The Motif window manager hints' fields and bits.
constexpr quint32 HintsFunctions = 1U << 0;
constexpr quint32 HintsDecorations = 1U << 1;
constexpr quint32 FunctionResize = 1U << 1;
constexpr quint32 FunctionMove = 1U << 2;
constexpr quint32 FunctionMaximize = 1U << 4;
constexpr quint32 DecorationBorder = 1U << 1;
constexpr quint32 DecorationResizeHandle = 1U << 2;
constexpr quint32 DecorationTitle = 1U << 3;
constexpr quint32 DecorationMaximize = 1U << 6;

// This dynamic property holds the window's BorderIcons value and also marks that a keeper is
// already installed on it.
const char *const IconsProperty = "calvaneBorderIcons";

// Null unless the program runs on Qt's xcb platform; callers then do nothing.
xcb_connection_t *x11Connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
        return nullptr;
    return x11->connection();
}

// Waits for the server's reply, which the caller of xcb must release with free(). With
// onlyIfExists, a name nobody has interned gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists)
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                                            static_cast<uint16_t>(std::strlen(name)), name);
    if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

// Flags, functions, decorations, input mode, status. A window of fixed
// size shows no resize handle; moving and resizing stay allowed as Qt
// states them (the fixed size keeps the window's size).
std::array<quint32, 5> motifHints(BorderIcons icons, bool resizable)
{
    quint32 functions = FunctionResize | FunctionMove;
    quint32 decorations = DecorationBorder | DecorationTitle;
    if (resizable)
        decorations |= DecorationResizeHandle;
    // A resizable window with MaximizeOnly gets {3, 22, 78, 0, 0}; a fixed one with None gets {3,
    // 6, 10, 0, 0}.
    if (icons == BorderIcons::MaximizeOnly) {
        functions |= FunctionMaximize;
        decorations |= DecorationMaximize;
    }
    return {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
}

// Does nothing for a window that keepBorderIcons() was never called on, or that has no native
// window yet. internalWinId() is asked because winId() would create one.
void writeHints(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    const QVariant icons = window->property(IconsProperty);
    if (!connection || !icons.isValid() || !window->internalWinId())
        return;
    const xcb_atom_t atom = internAtom(connection, "_MOTIF_WM_HINTS", false);
    if (atom == XCB_ATOM_NONE)
        return;
    // Only a window fixed in both width and height counts as not resizable.
    const bool resizable = window->minimumSize() != window->maximumSize();
    const std::array<quint32, 5> hints = motifHints(static_cast<BorderIcons>(icons.toInt()), resizable);
    // The property's type is the same atom as its name, and its value is five 32-bit items that
    // replace the old ones whole.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->internalWinId()), atom,
                        atom, 32, static_cast<uint32_t>(hints.size()), hints.data());
    // xcb buffers its requests; without the flush the new hints could wait there until something
    // else is sent.
    xcb_flush(connection);
}

// Writes the hints when the window is shown: after Qt has made (or
// re-made) the native window and its hints, before the window is mapped.
class BorderIconsKeeper : public QObject
{
public:
    // The window is the keeper's parent, so the keeper is deleted with it.
    explicit BorderIconsKeeper(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            writeHints(static_cast<QWidget *>(watched));
        // The event is only observed; the window still has to handle its own Show.
        return false;
    }
};

// Takes the property on the root window as the sign of a window manager: it must hold one 32-bit
// item, 4 bytes. If the atom was never interned, no manager has set it and the property is not
// asked for.
bool windowManagerPresent(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    if (!screen || check == XCB_ATOM_NONE)
        return false;
    bool present = false;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0,
                                                              1);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        present = reply->format == 32 && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    return present;
}

} // namespace

void keepBorderIcons(QWidget *window, BorderIcons icons)
{
    // Tested before the property is set, since setting it makes it valid. Later calls change the
    // stored value and reuse the first keeper.
    if (!window->property(IconsProperty).isValid())
        new BorderIconsKeeper(window);
    window->setProperty(IconsProperty, static_cast<int>(icons));
    // A window already on screen gets no Show event now, so its hints are written at once; a
    // hidden one gets them from the keeper.
    if (window->isVisible())
        writeHints(window);
}

void renewBorderIcons(QWidget *window)
{
    if (window->isVisible())
        writeHints(window);
}

void takeInputFocusWithoutWindowManager(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    // The connection is tested first because windowManagerPresent() uses it unchecked, and that
    // call comes last because it waits for the server. The window must be visible, as X refuses
    // the focus to one that is not viewable.
    if (!connection || !window || !window->isVisible() || !window->internalWinId() || windowManagerPresent(connection))
        return;
    // XCB_CURRENT_TIME lets the server put in its own time, so the request is not dropped as
    // outdated. With XCB_INPUT_FOCUS_PARENT, the focus passes to the closest viewable ancestor if
    // this window goes away.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->internalWinId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace controls
