// SPDX-License-Identifier: MIT
#include "controls/linkaccessible.h"

#include "controls/tjdurllabel.h"

#include <QAccessibleWidget>

namespace controls {

namespace {

// Adapts a TJDUrlLabel to Qt's accessibility interface, answering a few queries itself and handing
// the rest to QAccessibleWidget. Name, state and actions are worked out from the live label at
// each call, so no copy has to be kept in step. A press or jump request ends in the label's own
// open().
const QString JumpAction = QStringLiteral("jump");

class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(TJDUrlLabel *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set through setAccessibleName wins over the visible text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), JumpAction} + QAccessibleWidget::actionNames();
    }
    QString localizedActionName(const QString &name) const override
    {
        return name == JumpAction ? QStringLiteral("Jump") : QAccessibleWidget::localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        if (name == pressAction() || name == JumpAction)
            return QStringLiteral("Opens the link");
        return QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction() && name != JumpAction) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Tested when the request arrives, not when the queued call runs.
        if (!widget()->isEnabled())
            return;
        // Opened once the screen reader's call has returned: where the
        // desktop has no opener a modal box says so, and would hold the
        // call until it is closed.
        TJDUrlLabel *label = link();
        // The label is also the context object, so Qt drops the queued call if the label is
        // destroyed first.
        QMetaObject::invokeMethod(
            label, [label] { label->open(); }, Qt::QueuedConnection);
    }

private:
    // The unchecked cast holds because the constructor accepts only a TJDUrlLabel.
    TJDUrlLabel *link() const { return static_cast<TJDUrlLabel *>(widget()); }
};

} // namespace

QAccessibleInterface *linkAccessible(TJDUrlLabel *link)
{
    return new LinkAccessible(link);
}

} // namespace controls
