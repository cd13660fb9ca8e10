// SPDX-License-Identifier: MIT
#include "controls/tpagecontrol.h"

#include "controls/designcolours.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace {

// Draws wrapped rows of tabs above a frame and shows one page of a stacked widget at a time.
// Clicks and shortcuts go through choose() to setCurrentIndex(), which switches the stack, lays
// the tabs out again and repaints. layoutTabs() stores the rectangles and rows that painting and
// hit testing use, so a change of width, font or tabs has to run it again. Tabs are only appended,
// so an index means the same page in `m_tabs` and in the stack.
constexpr int TabPadding = 6;
constexpr int PageInset = 4;

// A private-use character holds the place of each "&&" while the single marks are removed: "R&&D
// &Tools" becomes "R&D Tools".
QString plainCaption(QString caption)
{
    // "&&" is a literal "&"; a single "&" only marks the mnemonic.
    caption.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    return caption;
}

} // namespace

TPageControl::TPageControl(QWidget *parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The mouse going from a tab down onto the page leaves the tabs.
    m_stack->installEventFilter(this);
    // Adding count() keeps the remainder from going negative: from page 0 of 5, a step of -1 gives
    // 4. The guard avoids a division by zero when there are no pages.
    auto step = [this](int delta) {
        if (count() > 0)
            choose((m_current + delta + count()) % count());
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
            [step] { step(1); });
    // Qt reports Shift+Tab as Key_Backtab, so Key_Tab would not match here.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this), &QShortcut::activated, this,
            [step] { step(-1); });
}

QWidget *TPageControl::addPage(const QString &objectName, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    m_stack->addWidget(page);
    m_tabs.append({caption, page, {}, 0});
    const int index = count() - 1;
    if (const QKeySequence mnemonic = QKeySequence::mnemonic(caption); !mnemonic.isEmpty()) {
        connect(new QShortcut(mnemonic, this), &QShortcut::activated, this, [this, index] { choose(index); });
    }
    // The first page becomes current without setCurrentIndex(), so neither signal is raised for
    // it; the stack shows its first widget by itself.
    if (m_current < 0)
        m_current = 0;
    layoutTabs();
    return page;
}

QWidget *TPageControl::currentPage() const
{
    return m_current >= 0 ? m_tabs[m_current].page : nullptr;
}

void TPageControl::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    // Raised before `m_current` changes, so a handler still sees the old page as current.
    emit aboutToShowPage(index);
    const int previous = m_current;
    m_current = index;
    m_stack->setCurrentIndex(index);
    layoutTabs();
    update();
    // The tabs' selected states, for screen readers.
    if (QAccessible::isActive()) {
        if (QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(this)) {
            // The event tells which state bits changed, not their new values, so one `selected`
            // serves both the old and the new tab.
            QAccessible::State selected;
            selected.selected = true;
            for (int tab : {previous, index}) {
                if (QAccessibleInterface *changed = tab >= 0 ? tabs->child(tab) : nullptr) {
                    QAccessibleStateChangeEvent event(changed, selected);
                    QAccessible::updateAccessibility(&event);
                }
            }
        }
    }
}

QString TPageControl::tabName(int index) const
{
    return plainCaption(m_tabs[index].caption);
}

// Raises `changed` after the switch, so a handler already sees the new page; a direct
// setCurrentIndex() does not raise it.
void TPageControl::choose(int index)
{
    if (index == m_current)
        return;
    setCurrentIndex(index);
    emit changed();
}

// Tabs fill rows greedily and are stretched to the full width when there
// is more than one row; the row holding the active tab lies next to the page.
void TPageControl::layoutTabs()
{
    const QFontMetrics metrics(font());
    const int tabHeight = metrics.height() + 7;
    const int available = width() - 4;

    // Starting with one empty row keeps the row count at 1 or more, even without tabs, so the
    // modulo below is defined.
    QList<QList<int>> rows(1);
    int rowWidth = 0;
    QList<int> widths;
    for (int i = 0; i < count(); ++i) {
        if (m_tabs[i].captionWidth < 0)
            m_tabs[i].captionWidth = metrics.horizontalAdvance(plainCaption(m_tabs[i].caption));
        const int w = m_tabs[i].captionWidth + 2 * TabPadding;
        widths.append(w);
        // A tab wider than the control still goes into an empty row. With 200 pixels available,
        // tabs of 90, 90 and 60 break before the third, as 180 + 60 exceeds 200.
        if (!rows.last().isEmpty() && rowWidth + w > available) {
            rows.append(QList<int>());
            rowWidth = 0;
        }
        rows.last().append(i);
        rowWidth += w;
    }
    m_rowCount = static_cast<int>(rows.size());

    int activeRow = 0;
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].contains(m_current))
            activeRow = r;
    }
    for (int r = 0; r < rows.size(); ++r) {
        // Rotate so that the active row comes last (bottom).
        const int line = (r - activeRow - 1 + 2 * m_rowCount) % m_rowCount;
        int used = 0;
        for (int i : rows[r])
            used += widths[i];
        const int extra = m_rowCount > 1 ? available - used : 0;
        int x = 2;
        for (int k = 0; k < rows[r].size(); ++k) {
            const int i = rows[r][k];
            int w = widths[i] + extra / static_cast<int>(rows[r].size());
            // The last tab takes the pixels lost to integer division: three tabs of 92 in 296
            // pixels gain 6 each, and the last gets 100 to end flush.
            if (k == rows[r].size() - 1 && m_rowCount > 1)
                w = available + 2 - x;
            m_tabs[i].rect = QRect(x, 2 + line * tabHeight, w, tabHeight);
            m_tabs[i].row = line;
            x += w;
        }
    }
    m_stack->setGeometry(frameRect().adjusted(PageInset, PageInset, -PageInset, -PageInset));
}

QRect TPageControl::frameRect() const
{
    const QFontMetrics metrics(font());
    // Must agree with the top margin and tab height in layoutTabs(): a font height of 16 and two
    // rows give 2 + 2 * 23 = 48.
    const int header = 2 + m_rowCount * (metrics.height() + 7);
    return QRect(0, header, width(), height() - header);
}

int TPageControl::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_tabs[i].rect.contains(pos))
            return i;
    }
    return -1;
}

void TPageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = frameRect();
    frame.shape = QTabBar::RoundedNorth;
    if (m_current >= 0)
        frame.selectedTabRect = m_tabs[m_current].rect;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    // The page has the window's face colour, like the group boxes' captions
    // on it (some styles paint the pane lighter).
    painter.fillRect(frameRect().adjusted(2, 2, -2, -2), palette().brush(QPalette::Window));

    auto drawTab = [&](int i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        option.shape = QTabBar::RoundedNorth;
        option.rect = m_tabs[i].rect;
        option.text = m_tabs[i].caption;
        option.row = m_tabs[i].row;
        if (i == m_current)
            option.state |= QStyle::State_Selected;
        if (i == m_hover) {
            // Hot tracking: the caption under the mouse takes the highlight
            // colour (the styles here paint a hovered tab like any other),
            // deepened or lightened where it would not read on the tab.
            option.state |= QStyle::State_MouseOver;
            // Behind it: the window colour, or the darker face some styles
            // give the tabs not selected.
            const QColor window = palette().color(QPalette::Window);
            const QColor hot = controls::readableOn(palette().color(QPalette::Highlight),
                                                    {window, window.darker(110), palette().color(QPalette::Button)},
                                                    controls::isDarkPalette(palette()));
            option.palette.setColor(QPalette::WindowText, hot);
            option.palette.setColor(QPalette::ButtonText, hot);
        }
        const bool first = i == 0 || m_tabs[i - 1].row != m_tabs[i].row;
        const bool last = i == count() - 1 || m_tabs[i + 1].row != m_tabs[i].row;
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        // Some styles paint a selected tab below its rectangle, trusting the
        // bounds of a one-row tab bar; keep each tab to its own place.
        painter.save();
        painter.setClipRect(option.rect.adjusted(0, 0, 0, 1));
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        painter.restore();
        if (i == m_current) {
            // The selected tab opens onto the page, in the same face colour
            // down through the page frame's top edge.
            painter.fillRect(option.rect.adjusted(2, 2, -2, 2), palette().brush(QPalette::Window));
            style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, this);
        }
    };
    for (int i = 0; i < count(); ++i) {
        if (i != m_current)
            drawTab(i);
    }
    if (m_current >= 0)
        drawTab(m_current);
}

void TPageControl::resizeEvent(QResizeEvent *)
{
    layoutTabs();
}

void TPageControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const int index = tabAt(event->position().toPoint()); index >= 0)
        choose(index);
}

void TPageControl::mouseMoveEvent(QMouseEvent *event)
{
    setHover(tabAt(event->position().toPoint()));
}

void TPageControl::leaveEvent(QEvent *)
{
    setHover(-1);
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stack && event->type() == QEvent::Enter)
        setHover(-1);
    return QWidget::eventFilter(watched, event);
}

void TPageControl::setHover(int index)
{
    if (index != m_hover) {
        m_hover = index;
        update();
    }
}

void TPageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cached widths belong to the old font or style; -1 makes layoutTabs() measure them again.
        for (Tab &tab : m_tabs)
            tab.captionWidth = -1;
        layoutTabs();
    }
    QWidget::changeEvent(event);
}
