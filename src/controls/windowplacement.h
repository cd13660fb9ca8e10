#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;

// Places a top-level window's outer frame at its first showing: at a given
// position, or centred on the primary screen. Under a window manager the
// frame's size is known only once the manager has framed the window, and
// some managers put the inner window where the frame was asked for; so the
// placement is made once more when the frame is known, and the frame lands
// where it should, start after start.
namespace controls {

class WindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacement(QWidget *window);

    // The frame's top-left corner; moves the window at once as well.
    void placeAt(QPoint framePosition);
    // Centred on the primary screen, by its outer size.
    void centre();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void checkFrame();

    QWidget *m_window;
    QObject *m_platformWindow = nullptr;
    std::optional<QPoint> m_position; // none: centred
    bool m_shown = false;
    int m_corrections = 0;
    bool m_applyPending = false;
};

} // namespace controls
