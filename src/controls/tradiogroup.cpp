// SPDX-License-Identifier: MIT
#include "controls/tradiogroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The classic toolkit sets a radio button's caption closer to its circle;
// the long conversion captions need those pixels to fit their groups.
class GroupButtonStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_RadioButtonLabelSpacing)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle *groupButtonStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupButtonStyle;
        style->setParent(qApp);
    }
    return style;
}

bool isArrow(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

QPoint globalCentre(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

bool TRadioGroup::s_arrowMove = false;

void TGroupButton::mouseReleaseEvent(QMouseEvent *event)
{
    QRadioButton::mouseReleaseEvent(event);
    emit mouseUp(this);
}

void TGroupButton::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    if (auto *group = qobject_cast<TRadioGroup *>(parentWidget()))
        group->updateTabStops();
}

void TGroupButton::keyPressEvent(QKeyEvent *event)
{
    auto *group = qobject_cast<TRadioGroup *>(parentWidget());
    if (!group || !isArrow(event->key())) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    // Inside the group Qt moves as ever, selecting the next item when the
    // focus was on the selected one.
    const bool wasChecked = isChecked();
    QRadioButton::keyPressEvent(event);
    if (!hasFocus()) {
        // From an item that has the focus unselected (the page's first item
        // while nothing of the page is selected) the arrow selects too.
        auto *now = qobject_cast<TGroupButton *>(QApplication::focusWidget());
        if (!wasChecked && now && now->parentWidget() == group && !now->isChecked())
            now->click();
        return;
    }
    if (TGroupButton *target = group->neighbour(this, event->key())) {
        event->accept();
        TRadioGroup::arrowTo(target, event->key());
    }
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : TGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_columns(columns)
{
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new TGroupButton(items[i], this);
        button->setStyle(groupButtonStyle());
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    updateTabStops();
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        updateTabStops();
        if (checked)
            emit clicked(this);
    });
    connect(qApp, &QApplication::focusChanged, this, &TRadioGroup::onFocusChanged);
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::clearSelection()
{
    QAbstractButton *checked = m_group->checkedButton();
    if (!checked)
        return;
    const QSignalBlocker blockGroup(m_group);
    const QSignalBlocker blockButton(checked);
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
    updateTabStops();
}

// In reading order: row by row from the top, each row from the left; a
// group that starts above the bottom of a row's first group is in its row.
QList<TRadioGroup *> TRadioGroup::pageGroups() const
{
    if (!parentWidget())
        return {const_cast<TRadioGroup *>(this)};
    QList<TRadioGroup *> groups = parentWidget()->findChildren<TRadioGroup *>(Qt::FindDirectChildrenOnly);
    std::ranges::stable_sort(groups, {}, &QWidget::y);
    for (qsizetype row = 0; row < groups.size();) {
        const int bottom = groups[row]->geometry().bottom();
        qsizetype end = row + 1;
        while (end < groups.size() && groups[end]->y() < bottom)
            ++end;
        std::ranges::stable_sort(groups.begin() + row, groups.begin() + end, {}, &QWidget::x);
        row = end;
    }
    return groups;
}

void TRadioGroup::updateTabStops()
{
    const QList<TRadioGroup *> groups = pageGroups();
    bool pageHasSelection = false;
    for (TRadioGroup *group : groups) {
        for (TGroupButton *button : std::as_const(group->m_buttons)) {
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
            pageHasSelection = pageHasSelection || button->isChecked();
        }
    }
    // Without a selection Tab would pass the page by; its first item takes it.
    if (!pageHasSelection) {
        for (TRadioGroup *group : groups) {
            if (!group->m_buttons.isEmpty()) {
                group->m_buttons.first()->setFocusPolicy(Qt::StrongFocus);
                break;
            }
        }
    }
}

TGroupButton *TRadioGroup::neighbour(TGroupButton *from, int key) const
{
    const QList<TRadioGroup *> groups = pageGroups();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The items of the page one after the other, group by group.
        QList<TGroupButton *> items;
        for (TRadioGroup *group : groups)
            items.append(group->m_buttons);
        const qsizetype here = items.indexOf(from);
        const qsizetype at = here + (key == Qt::Key_Down ? 1 : -1);
        return here >= 0 && at >= 0 && at < items.size() ? items[at] : nullptr;
    }
    // The nearest item of another group that way, level with `from`.
    const QRect target(from->mapToGlobal(QPoint(0, 0)), from->size());
    const QPoint goal = target.center();
    TGroupButton *best = nullptr;
    qint64 bestScore = 0;
    for (TRadioGroup *group : groups) {
        if (group == this || !group->isVisible() || !group->isEnabled())
            continue;
        for (TGroupButton *button : std::as_const(group->m_buttons)) {
            const QPoint p = globalCentre(button);
            if (key == Qt::Key_Right ? p.x() <= goal.x() : p.x() >= goal.x())
                continue;
            const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
            const qint64 dx = qAbs(p.x() - goal.x());
            const qint64 dy = qAbs(p.y() - goal.y());
            if (rect.top() >= target.bottom() || target.top() >= rect.bottom())
                continue;
            const qint64 score = (dx << 16) + dy;
            if (!best || score < bestScore) {
                best = button;
                bestScore = score;
            }
        }
    }
    return best;
}

void TRadioGroup::arrowTo(TGroupButton *target, int key)
{
    // The focus stays among the page's items: the group left raises no exit.
    s_arrowMove = true;
    if (!target->isChecked())
        target->click();
    target->setFocus(key == Qt::Key_Up || key == Qt::Key_Left ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    s_arrowMove = false;
}

void TRadioGroup::onFocusChanged(QWidget *old, QWidget *now)
{
    // Deactivation of the window (now == nullptr) or a move to another
    // window is not an exit from the group. Nor is leaving a group with
    // nothing selected (the page's first item, reached by Tab while the
    // page holds no selection): no choice was made there, and the focus
    // goes on along the page's tab order.
    if (s_arrowMove || itemIndex() < 0 || !old || !now || !isAncestorOf(old) || isAncestorOf(now)
        || now->window() != window())
        return;
    emit exited(this);
}

// Where the groups stand decides which of the page's groups comes first.
void TRadioGroup::moveEvent(QMoveEvent *event)
{
    TGroupBox::moveEvent(event);
    updateTabStops();
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    TGroupBox::resizeEvent(event);
    arrangeButtons();
    updateTabStops();
}

// Items share the space below the caption evenly, column by column.
void TRadioGroup::arrangeButtons()
{
    if (m_buttons.isEmpty())
        return;
    const int perColumn = (static_cast<int>(m_buttons.size()) + m_columns - 1) / m_columns;
    const int textHeight = QFontMetrics(font()).height();
    const int buttonWidth = (width() - 10) / m_columns;
    const int available = height() - textHeight - 5;
    const int buttonHeight = available / perColumn;
    const int topMargin = textHeight + 1 + (available % perColumn) / 2;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int left = (i / perColumn) * buttonWidth + 8;
        const int top = (i % perColumn) * buttonHeight + topMargin;
        m_buttons[i]->setGeometry(left, top, buttonWidth, buttonHeight);
        fitCaption(m_buttons[i]);
    }
}

// A caption wider than its button in this machine's font is set a little
// narrower, so that it never loses its last letters at the group's frame.
void TRadioGroup::fitCaption(TGroupButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    const auto fits = [&](const QFont &font) {
        return QFontMetrics(font).boundingRect(option.text).right() + 1 <= room;
    };
    // The group's own font is measured as it is: the same font with its
    // stretch set to 100 would be a font of its own to load.
    QFont font = this->font();
    if (fits(font)) {
        if (button->testAttribute(Qt::WA_SetFont))
            button->setFont(QFont()); // the group's font again
        return;
    }
    for (int stretch = 98; stretch >= 80; stretch -= 2) {
        font.setStretch(stretch);
        if (fits(font))
            break;
    }
    button->setFont(font);
}
