// SPDX-License-Identifier: MIT
#pragma once

#include "controls/tgroupbox.h"

#include <QList>
#include <QRadioButton>

class QButtonGroup;

// An item button of a radio group; it reports the release of any mouse
// button after the button itself has handled it, so a click has already
// changed the selection when the release is announced.
class TGroupButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

signals:
    void mouseUp(TGroupButton *sender);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Qt makes a radio button its group's tab stop whenever it takes the
    // focus, even unselected (a right click gives it the focus); the group
    // puts the tab stop back on its selected item.
    void focusInEvent(QFocusEvent *event) override;
    // The arrows go on from a group's edge into the neighbouring group of
    // the page, and select the item they come to.
    void keyPressEvent(QKeyEvent *event) override;
};

// A framed group of radio buttons laid out in columns. `clicked` is raised
// whenever one of its items becomes selected (by the user or the program);
// `exited` when the keyboard focus leaves the group for another control of
// the same window while the group holds the selection, other than by an
// arrow key into a neighbouring group.
//
// The groups that share a parent (a page) are one keyboard unit: only the
// selected item's button is a tab stop, or, while no group of the page
// holds the selection, the first item of the page's first group. Up and
// Down walk every item of the page, group by group in reading order (row
// by row, each from the left); Left and Right go to the nearest item that
// way, in the group or, level with it, in the group beside. An arrow
// selects the item it comes to.
class TRadioGroup : public TGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const;
    // Clears the selection without raising any event.
    void clearSelection();
    const QList<TGroupButton *> &buttons() const { return m_buttons; }

signals:
    void clicked(TRadioGroup *sender);
    void exited(TRadioGroup *sender);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TGroupButton;

    void arrangeButtons();
    void fitCaption(TGroupButton *button);
    void onFocusChanged(QWidget *old, QWidget *now);
    // The groups of this group's page, in the order they are read.
    QList<TRadioGroup *> pageGroups() const;
    void updateTabStops();
    // Where an arrow key goes on from `from`, an item of this group, once
    // the group itself has no item that way; null when the page has none.
    TGroupButton *neighbour(TGroupButton *from, int key) const;
    static void arrowTo(TGroupButton *target, int key);

    // Set while an arrow key moves the focus from one group to another.
    static bool s_arrowMove;

    QButtonGroup *m_group;
    QList<TGroupButton *> m_buttons;
    int m_columns;
};
