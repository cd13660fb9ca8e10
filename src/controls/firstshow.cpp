// SPDX-License-Identifier: MIT
#include "controls/firstshow.h"

#include <QEvent>
#include <QWidget>

namespace controls {
namespace {

// Being a child of the widget, it dies with a widget that is never shown, and the build then never
// runs.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget *widget, std::function<void()> build) : QObject(widget), m_build(std::move(build))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed before the build runs, so a show event raised during it cannot start it
            // again.
            watched->removeEventFilter(this);
            m_build();
            // Deferred, as this object's own filter is still running.
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_build;
};

} // namespace

void whenFirstShown(QWidget *widget, std::function<void()> build)
{
    if (widget->isVisible())
        build();
    else
        new FirstShow(widget, std::move(build));
}

} // namespace controls
