// SPDX-License-Identifier: MIT
#include "controls/accessibility.h"

#include "controls/announcer.h"
#include "controls/calendaraccessible.h"
#include "controls/checkitemaccessible.h"
#include "controls/linkaccessible.h"
#include "controls/tcalendar.h"
#include "controls/textaccessible.h"
#include "controls/tjdurllabel.h"
#include "controls/tpagecontrol.h"

#include <QAccessibleWidget>
#include <QStackedWidget>
#include <QWindow>

#include <vector>

namespace controls {

namespace {

// The page control whose page `widget` is, if it is one.
TPageControl *pageControlOfPage(const QObject *widget)
{
    // A page sits two levels below its control: its parent has to be a QStackedWidget, and that
    // one's parent the page control. A null widget, a widget without a parent or any other
    // parentage gives null.
    const auto *stack = widget ? qobject_cast<const QStackedWidget *>(widget->parent()) : nullptr;
    return stack ? qobject_cast<TPageControl *>(stack->parent()) : nullptr;
}

// One tab of a page control: a page tab named by its caption, selected
// while its page is up, pressed to bring the page up; its one child is
// the page itself.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The tab is known by its position, not by its page: each call looks the page up again by
    // m_index, so if another page comes to that index this interface speaks for the new one.
    PageTabAccessible(TPageControl *control, int index) : m_control(control), m_index(index) {}

    // Goes by the present count: with three pages index 3 is invalid, and it turns valid if a
    // fourth page comes. A negative index is not caught here; PageControlAccessible::child()
    // refuses those before it makes a tab.
    bool isValid() const override { return m_control && m_index < m_control->count(); }
    // A tab is no QObject, so Qt cannot find or drop this interface through one. That is why
    // PageControlAccessible registers it by hand and deletes it by its id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_control); }
    int childCount() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && isValid() ? QAccessible::queryAccessibleInterface(m_control->page(m_index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares the objects behind the interfaces rather than the interface pointers, so any
        // interface for this tab's page is recognised.
        return child && isValid() && child->object() == m_control->page(m_index) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *page = child(0);
        return page && page->rect().contains(x, y) ? page : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_control->tabName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // tabRect() is in the control's own coordinates, while accessibility rectangles are in
        // screen coordinates; the corner is mapped and the size kept.
        const QRect tab = m_control->tabRect(m_index);
        return QRect(m_control->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // A tab that is gone or whose control is hidden reports nothing but invisible, so
        // m_control is not touched below once it is null.
        if (!isValid() || !m_control->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_control->currentIndex() == m_index;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is a void pointer: the action base lies at another
        // address in the object than the first base, and a plain `this` would be read as the wrong
        // type.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // A screen reader can hold on to a tab after its page has gone; isValid() turns such a
        // late press into nothing.
        if (name == pressAction() && isValid())
            m_control->choose(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null by itself when the control is destroyed, which is what isValid() and window()
    // test for.
    QPointer<TPageControl> m_control;
    int m_index;
};

// The page control as a page tab list, its tabs its children.
class PageControlAccessible : public QAccessibleWidget
{
public:
    explicit PageControlAccessible(TPageControl *control) : QAccessibleWidget(control, QAccessible::PageTabList) {}

    // The tabs hang on no QObject whose end would remove them from Qt's cache, so they are deleted
    // here. An id of 0 marks a tab nobody asked for.
    ~PageControlAccessible() override
    {
        for (QAccessible::Id id : m_tabs) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return control()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Tabs are made when first asked for, in any order: asking for index 2 first makes three
        // slots, the first two left at 0. The reference below is taken after the resize, which may
        // move the slots.
        if (m_tabs.size() <= std::size_t(index))
            m_tabs.resize(std::size_t(index) + 1, 0);
        QAccessible::Id &id = m_tabs[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PageTabAccessible(control(), index));
        // The same id gives the same pointer each time, and indexOfChild() relies on that when it
        // compares pointers.
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The tabs themselves are tried first. A point on none of them may still lie on the page
        // that is up, so the current tab is asked for its page; a current index of -1 means there
        // is none to ask.
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        const int current = control()->currentIndex();
        return current >= 0 ? child(current)->childAt(x, y) : nullptr;
    }

private:
    TPageControl *control() const { return static_cast<TPageControl *>(widget()); }

    // One id per tab index, 0 until made; mutable because the const child() fills it. Slots are
    // not removed when pages go: their tabs report themselves invalid through isValid().
    mutable std::vector<QAccessible::Id> m_tabs;
};

// A page of a page control: named as its tab, and the tab's child.
class TabSheetAccessible : public QAccessibleWidget
{
public:
    explicit TabSheetAccessible(QWidget *page) : QAccessibleWidget(page, QAccessible::Pane) {}

    // The widget's real parent is the stack, but PageTabAccessible names this page as its child.
    // The way up has to match the way down, so the tab is returned, and the ordinary parent serves
    // when the page is not found in the control.
    QAccessibleInterface *parent() const override
    {
        TPageControl *control = pageControlOfPage(widget());
        QAccessibleInterface *tabs = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        const int index = control ? indexIn(*control) : -1;
        return tabs && index >= 0 ? tabs->child(index) : QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        TPageControl *control = pageControlOfPage(widget());
        const int index = control ? indexIn(*control) : -1;
        // The tab's caption takes the place of the widget's own name; other kinds of text, such as
        // the description, still come from the widget.
        if (t == QAccessible::Name && index >= 0)
            return control->tabName(index);
        return QAccessibleWidget::text(t);
    }

private:
    int indexIn(const TPageControl &control) const
    {
        for (int i = 0; i < control.count(); ++i) {
            if (control.page(i) == widget())
                return i;
        }
        return -1;
    }
};

// The class name Qt passes is ignored and the object's type tested instead. The order of the tests
// decides which interface an object gets when more than one would fit.
QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    // Asked before the widget test because a menu item is a QAction and no widget, so it would be
    // turned away there. It takes a null object too, as qobject_cast gives null for null.
    if (QAccessibleInterface *checkItem = checkItemAccessible(object))
        return checkItem;
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *control = qobject_cast<TPageControl *>(widget))
        return new PageControlAccessible(control);
    // Comes after the page control test, so a page control that is itself a page of another one
    // stays a page tab list.
    if (pageControlOfPage(widget))
        return new TabSheetAccessible(widget);
    if (auto *calendar = qobject_cast<TCalendar *>(widget))
        return calendarAccessible(calendar);
    if (qobject_cast<Announcer *>(widget))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    // The announcer's notification is a plain QWidget with no type of its own to test, so it is
    // known by its parent.
    if (qobject_cast<Announcer *>(widget->parent()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (QAccessibleInterface *text = textAccessibleFor(widget))
        return text;
    if (auto *link = qobject_cast<TJDUrlLabel *>(widget))
        return linkAccessible(link);
    // Null leaves the object to the factories installed before this one, Qt's own for widgets
    // among them.
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // Factories installed later are asked first: after Qt's own for widgets.
    QAccessible::installFactory(accessibleFor);
}

} // namespace controls
