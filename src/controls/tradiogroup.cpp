// SPDX-License-Identifier: MIT
#include "controls/tradiogroup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>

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

} // namespace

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

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : TGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_columns(columns)
{
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new TGroupButton(items[i], this);
        button->setStyle(groupButtonStyle());
        m_group->addButton(button, i);
        m_buttons.append(button);
        updateTabStop(button);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        updateTabStop(m_buttons[id]);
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
    updateTabStop(static_cast<TGroupButton *>(checked));
}

void TRadioGroup::updateTabStops()
{
    for (TGroupButton *button : std::as_const(m_buttons))
        updateTabStop(button);
}

void TRadioGroup::updateTabStop(TGroupButton *button)
{
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::onFocusChanged(QWidget *old, QWidget *now)
{
    // Deactivation of the window (now == nullptr) or a move to another
    // window is not an exit from the group.
    if (old && now && isAncestorOf(old) && !isAncestorOf(now) && now->window() == window())
        emit exited(this);
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    TGroupBox::resizeEvent(event);
    arrangeButtons();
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
