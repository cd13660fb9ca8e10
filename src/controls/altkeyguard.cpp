// SPDX-License-Identifier: MIT
#include "controls/altkeyguard.h"

#include <QApplication>
#include <QKeyEvent>

namespace controls {

namespace {

// The keys the menu bar's Alt tap is made with.
bool isAltKey(int key)
{
    return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// More held presses than a hand makes at once: the oldest was never sent on.
constexpr std::size_t MostHeldPresses = 8;

} // namespace

AltKeyGuard::AltKeyGuard(QObject *parent) : QObject(parent) {}

void AltKeyGuard::install()
{
    qApp->installEventFilter(new AltKeyGuard(qApp));
}

bool AltKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // Keys from the window system reach the window first, once each, and
    // its focus widget after; the bridge sends its copies to the window too.
    if (watched->isWindowType()) {
        // The shortcut check runs as the key goes down, never held back.
        if (type == QEvent::ShortcutOverride && event->spontaneous())
            return keyGoesDown(key);
        if (type == QEvent::KeyPress && !event->spontaneous()) {
            m_keysHeldBack = true;
            return isAltKey(key.key()) && isLateCopy();
        }
    } else if (type == QEvent::KeyPress && event->spontaneous()) {
        // A press that came straight through: no key is held back.
        m_keysHeldBack = false;
        m_heldAltPresses.clear();
    }
    return false;
}

bool AltKeyGuard::keyGoesDown(const QKeyEvent &key)
{
    if (isAltKey(key.key())) {
        if (m_heldAltPresses.size() == MostHeldPresses)
            m_heldAltPresses.pop_front();
        m_heldAltPresses.push_back(false);
        // While the keys are held back the menu bar starts its tap from the
        // copy, in order with the copies of the keys pressed before it.
        return m_keysHeldBack;
    }
    if ((key.modifiers() & Qt::AltModifier) && !m_heldAltPresses.empty())
        m_heldAltPresses.back() = true;
    return false;
}

bool AltKeyGuard::isLateCopy()
{
    if (m_heldAltPresses.empty())
        return false;
    const bool chord = m_heldAltPresses.front();
    m_heldAltPresses.pop_front();
    return chord;
}

} // namespace controls
