// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

class QWidget;

namespace controls {

// Places a top-level window's outer frame at its first showing: at a given
// position, or centred on the primary screen. Under a window manager the
// frame's size is known only once the manager has framed the window (some
// change it on the way), and some managers put the inner window where the
// frame was asked for; so the frame is checked again as the window settles
// and placed once more where needed, and it lands where it should, start
// after start. A given position whose title bar would not lie on any
// screen, with the frame's real width once it is known, gives way to a
// fallback; or the position is moved in as far as the whole frame, once
// its size is known, needs to lie within the screen's free area.
class WindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacement(QWidget *window);
    ~WindowPlacement() override;

    // The frame's top-left corner, or `fallback` where the title bar at
    // `framePosition` could not be reached; moves the window at once as well.
    void placeAt(QPoint framePosition, QPoint fallback);
    // The frame's top-left corner at `framePosition` where all of the frame
    // then lies within the primary screen's available area, else moved in
    // so that it does (see fittedPosition()); moves the window at once too.
    void placeWithinScreen(QPoint framePosition);
    // Centred on the primary screen, by its outer size.
    void centre();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class FrameWatch;

    QPoint wanted() const;
    void apply();
    void checkFrame();
    void stopWatching();

    QWidget *m_window;
    QObject *m_platformWindow = nullptr;
    std::unique_ptr<FrameWatch> m_frameWatch;
    std::optional<QPoint> m_position; // none: centred
    QPoint m_fallback;
    bool m_fitted = false; // m_position is moved into the screen's free area
    int m_corrections = 0;
    bool m_shown = false;
    bool m_watching = true;
    bool m_checkPending = false;
};

} // namespace controls
