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
};

// A framed group of radio buttons laid out in columns. `clicked` is raised
// whenever one of its items becomes selected (by the user or the program);
// `exited` when the keyboard focus leaves the group for another control of
// the same window. Only the selected item's button is a tab stop.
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
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TGroupButton;

    void arrangeButtons();
    void fitCaption(TGroupButton *button);
    void onFocusChanged(QWidget *old, QWidget *now);
    void updateTabStops();
    static void updateTabStop(TGroupButton *button);

    QButtonGroup *m_group;
    QList<TGroupButton *> m_buttons;
    int m_columns;
};
