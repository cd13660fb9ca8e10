// SPDX-License-Identifier: MIT
#include "controls/checkitemaccessible.h"

#include "controls/checkitemmenu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace controls {

namespace {

// The caption without its mnemonic marks ("&&" is a literal "&").
QString spokenCaption(const QString &caption)
{
    QString spoken;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The mark is skipped and the character after it taken as it is, whatever it may be:
        // "&Save && Exit" becomes "Save & Exit". A lone "&" at the end is dropped, and the size
        // test keeps the loop from reading past the end.
        if (caption[i] == QLatin1Char('&')) {
            if (++i == caption.size())
                break;
        }
        spoken += caption[i];
    }
    return spoken;
}

// An action knows the widgets it was added to; the first CheckItemMenu among them counts as its
// menu, and null means it is in none.
CheckItemMenu *menuOf(const QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        if (auto *menu = qobject_cast<CheckItemMenu *>(object))
            return menu;
    }
    return nullptr;
}

// One checkable item. Unlike a tab or a calendar cell it has a QObject behind it, the action, so
// Qt can find the interface by that object and nothing here has to register or delete it.
class CheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit CheckItemAccessible(QAction *action) : m_action(action) {}

    // Taking the action out of its menu makes the item invalid just as destroying it does, because
    // the menu is looked up anew each time.
    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        CheckItemMenu *owner = menu();
        return owner ? owner->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        CheckItemMenu *owner = menu();
        return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name: return spokenCaption(m_action->text());
        // The mnemonic goes first because it works while the menu is open: "&Save" gives Alt+S.
        // Without one the action's shortcut is used, and the text is empty if there is neither.
        case QAccessible::Accelerator: {
            const QKeySequence mnemonic = QKeySequence::mnemonic(m_action->text());
            return mnemonic.isEmpty() ? m_action->shortcut().toString(QKeySequence::NativeText)
                                      : mnemonic.toString(QKeySequence::NativeText);
        }
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        CheckItemMenu *owner = menu();
        if (!owner || !m_action)
            return {};
        // actionGeometry() is relative to the menu, so the corner is mapped to the screen.
        const QRect local = owner->actionGeometry(m_action);
        return QRect(owner->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        CheckItemMenu *owner = menu();
        if (!owner || !m_action)
            return s;
        if (!owner->isVisible() || !m_action->isVisible())
            s.invisible = true;
        // Items are not widgets and never hold the keyboard focus; the menu's active item stands
        // for it, as in the menu's focusChild().
        if (owner->activeAction() == m_action)
            s.focused = true;
        if (!m_action->isEnabled())
            s.disabled = true;
        s.checkable = true;
        s.checked = m_action->isChecked();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    // Both names do the same in doAction(): toggle is what a check box is expected to offer, press
    // what a menu item is.
    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        // trigger() both flips the check mark and emits triggered(), as a click does; setting the
        // mark alone would not run what is connected to triggered().
        if (m_action && m_action->isEnabled() && (name == toggleAction() || name == pressAction()))
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        const QString key = text(QAccessible::Accelerator);
        // The key is listed for press alone, so it is not given twice for one item.
        return name == pressAction() && !key.isEmpty() ? QStringList{key} : QStringList{};
    }

private:
    CheckItemMenu *menu() const { return m_action ? menuOf(m_action) : nullptr; }

    QPointer<QAction> m_action;
};

// The menu: a popup menu, its items its children; the item of the menu
// bar that opens it is its parent.
class CheckItemMenuAccessible : public QAccessibleWidget
{
public:
    explicit CheckItemMenuAccessible(CheckItemMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    // Counts all actions of the menu, checkable or not, so a child's index is its position in
    // actions(), which child() and indexOfChild() both use.
    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> actions = menu()->actions();
        // The query comes back through checkItemAccessible() for an item not seen before, and Qt
        // then keeps the interface by its action.
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Finds the action through object(), so it does not matter which interface pointer is
        // passed. An action of another menu gives -1, as indexOf() does not find it.
        auto *action = child ? qobject_cast<QAction *>(child->object()) : nullptr;
        return action ? int(menu()->actions().indexOf(action)) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // actionAt() expects coordinates of the menu, while the point comes in screen coordinates.
        QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        QAction *active = menu()->activeAction();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        // The menu bar's item that opens this menu, where there is one.
        for (QObject *object : menu()->menuAction()->associatedObjects()) {
            auto *bar = qobject_cast<QMenuBar *>(object);
            QAccessibleInterface *barInterface = bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
            // A menu is put on a bar through its menuAction(). That action's position among the
            // bar's actions is taken as the child index of the item that opens this menu.
            const qsizetype index = bar ? bar->actions().indexOf(menu()->menuAction()) : -1;
            if (barInterface && index >= 0)
                return barInterface->child(int(index));
        }
        // Reached when the menu hangs on no menu bar, for example when it is opened by itself as a
        // context menu.
        return QAccessibleWidget::parent();
    }

private:
    CheckItemMenu *menu() const { return static_cast<CheckItemMenu *>(widget()); }
};

} // namespace

QAccessibleInterface *checkItemAccessible(QObject *object)
{
    // The menu is tested first; everything else has to be an action. A null object fails both
    // casts and gives null, which accessibleFor() relies on, as it calls this before its own null
    // test.
    if (auto *menu = qobject_cast<CheckItemMenu *>(object))
        return new CheckItemMenuAccessible(menu);
    auto *action = qobject_cast<QAction *>(object);
    // An action that cannot be checked, or is in no CheckItemMenu, is left to the other factories.
    // The menu test also means that a new item starts out valid and has a parent to report.
    if (!action || !action->isCheckable() || !menuOf(action))
        return nullptr;
    return new CheckItemAccessible(action);
}

} // namespace controls
