// SPDX-License-Identifier: MIT
#include "controls/windowplacement.h"

#include "controls/placement.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <xcb/xcb.h>

namespace controls {
namespace {

// A window manager that will not have the window where it is asked is not
// fought beyond this.
constexpr int MaxCorrections = 3;

} // namespace

// On X11, tells when the window manager changes the frame's extents of a
// window: Qt learns of them too, but raises no event for it.
class WindowPlacement::FrameWatch : public QAbstractNativeEventFilter
{
public:
    FrameWatch(xcb_connection_t *connection, quint32 window, std::function<void()> changed)
        : m_window(window), m_changed(std::move(changed))
    {
        const char name[] = "_NET_FRAME_EXTENTS";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
        if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            m_atom = reply->atom;
            std::free(reply);
        }
        qApp->installNativeEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_atom == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_window && notify->atom == m_atom)
            m_changed();
        return false;
    }

private:
    quint32 m_window;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    std::function<void()> m_changed;
};

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

WindowPlacement::~WindowPlacement() = default;

void WindowPlacement::placeAt(QPoint framePosition, QPoint fallback)
{
    m_position = framePosition;
    m_fallback = fallback;
    m_fitted = false;
    m_window->move(wanted());
}

void WindowPlacement::placeWithinScreen(QPoint framePosition)
{
    m_position = framePosition;
    m_fitted = true;
    m_window->move(wanted());
}

void WindowPlacement::centre()
{
    m_position.reset();
    if (m_shown)
        apply();
}

QPoint WindowPlacement::wanted() const
{
    if (!m_position)
        return screenCentrePosition(m_window);
    if (m_fitted) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return fittedPosition(m_window, *m_position, screen->availableGeometry(), screen->geometry().topLeft());
    }
    return titleBarOnSomeScreen(*m_position, frameSize(m_window).width()) ? *m_position : m_fallback;
}

void WindowPlacement::apply()
{
    // While the window is being shown, only the widget's own move counts:
    // the showing sets the platform window from it.
    if (m_window->isVisible() && m_corrections > 0)
        moveFrameTo(m_window, wanted());
    else
        m_window->move(wanted());
}

// The frame is looked at whenever the window moves, is exposed or
// activated, or its frame changes, until it stands where it should with the
// window active. Each look runs once the event that caused it has been
// handled, when Qt knows the new frame.
void WindowPlacement::checkFrame()
{
    if (!m_watching || m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkPending = false;
            const std::optional<QMargins> margins = m_window->windowHandle() ? frameMargins(m_window) : std::nullopt;
            if (!m_watching || !margins || margins->isNull())
                return;
            if (framePosition(m_window) != wanted()) {
                if (m_corrections == MaxCorrections) {
                    stopWatching();
                    return;
                }
                ++m_corrections;
                apply();
            } else if (m_window->isActiveWindow()) {
                stopWatching();
            }
        },
        Qt::QueuedConnection);
}

void WindowPlacement::stopWatching()
{
    m_watching = false;
    m_frameWatch.reset();
    m_window->removeEventFilter(this);
    if (m_platformWindow)
        m_platformWindow->removeEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && type == QEvent::Show && !m_shown) {
        m_shown = true;
        m_platformWindow = m_window->windowHandle();
        m_platformWindow->installEventFilter(this);
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection()) {
            m_frameWatch = std::make_unique<FrameWatch>(x11->connection(), quint32(m_window->winId()),
                                                        [this] { checkFrame(); });
        }
        apply();
    } else if (m_shown && (type == QEvent::Move || type == QEvent::Expose || type == QEvent::WindowActivate)) {
        checkFrame();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace controls
