#include "controls/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace controls {

QPoint screenCentrePosition(QSize outerSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + std::max(0, (screen.width() - outerSize.width()) / 2),
            screen.y() + std::max(0, (screen.height() - outerSize.height()) / 2)};
}

void moveToScreenCentre(QWidget *window)
{
    window->move(screenCentrePosition(window->frameGeometry().size()));
}

} // namespace controls
