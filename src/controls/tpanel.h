// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

// A panel with the classic raised or lowered bevels around an optional
// border, and an optional centred caption. The border width narrows the
// client area that children are placed in: a child placed at 0,0 stands
// that many pixels in from the panel's edges, and whatever of it reaches
// past the client area is cut off.
class TPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit TPanel(QWidget *parent = nullptr);

    void setBevelOuter(Bevel bevel);
    void setBevelInner(Bevel bevel);
    void setBevelWidth(int width);
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

    // The part of the panel inside its border, in the panel's coordinates.
    QRect clientRect() const { return contentsRect(); }
    // Gives a child of the panel its position and size in the client area.
    void place(QWidget *child, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clipToClientArea(QWidget *child) const;

    Bevel m_outer = Bevel::Raised;
    Bevel m_inner = Bevel::None;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    QString m_caption;
    QList<QPointer<QWidget>> m_placed;
};
