#include "controls/windowplacement.h"

#include "controls/placement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace controls {
namespace {
constexpr int MaxCorrections = 3;
} // namespace

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void WindowPlacement::placeAt(QPoint framePosition)
{
    m_position = framePosition;
    m_window->move(framePosition);
}

void WindowPlacement::centre()
{
    m_position.reset();
    if (m_shown)
        apply();
}

void WindowPlacement::apply()
{
    const QPoint wanted = m_position ? *m_position : screenCentrePosition(frameSize(m_window));
    // While the window is being shown, only the widget's own move counts:
    // the showing sets the platform window from it.
    if (m_window->isVisible() && m_corrections > 0)
        moveFrameTo(m_window, wanted);
    else
        m_window->move(wanted);
}

// Some window managers move the window once they frame it, others do not,
// and some place it their own way first: the frame is looked at after every
// move and exposure until it stands where it should, a few times at most,
// so that a manager that will not have it there is not fought.
void WindowPlacement::checkFrame()
{
    const QWindow *handle = m_window->windowHandle();
    if (!handle || handle->frameMargins().isNull() || m_applyPending)
        return;
    const QPoint wanted = m_position ? *m_position : screenCentrePosition(frameSize(m_window));
    if (handle->framePosition() == wanted || m_corrections == MaxCorrections) {
        m_window->removeEventFilter(this);
        if (m_platformWindow)
            m_platformWindow->removeEventFilter(this);
        return;
    }
    ++m_corrections;
    // Placed again once the event that told of the frame has been handled.
    m_applyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_applyPending = false;
            apply();
        },
        Qt::QueuedConnection);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        m_platformWindow = m_window->windowHandle();
        m_platformWindow->installEventFilter(this);
        apply();
    } else if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Expose)) {
        checkFrame();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace controls
