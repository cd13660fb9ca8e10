// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <deque>

class QKeyEvent;

namespace controls {

// Keeps the menu bar from taking an Alt+key chord for a lone tap of Alt
// while a screen reader listens to the keys. Qt's accessibility bridge then
// holds every key press and release back until the screen reader has seen
// it and sends a copy after, but a mnemonic's Alt+key is matched at once:
// the copy of the Alt press can come after the chord is over, and with the
// copy of the Alt release next the menu bar sees a tap and takes the focus.
// Such a late copy is dropped; and while keys are held back the menu bar
// starts its tap from the copies alone, which come in the order the keys
// were pressed in. Without a screen reader no key is held back and nothing
// changes. An event filter of the application.
class AltKeyGuard : public QObject
{
    Q_OBJECT
public:
    explicit AltKeyGuard(QObject *parent = nullptr);

    // Puts one on the application; call once the application object exists.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A key going down, as the window system reports it at once: whether
    // to keep it from the menu bar.
    bool keyGoesDown(const QKeyEvent &key);
    // A copy of an Alt press sent on by the bridge: whether to drop it.
    bool isLateCopy();

    // The Alt presses whose key press has not come yet, oldest first: true
    // for those with another key pressed while Alt was down.
    std::deque<bool> m_heldAltPresses;
    // Whether the last key press came as a copy: a screen reader listens.
    bool m_keysHeldBack = false;
};

} // namespace controls
