#include "app/application.h"

#include "controls/messagebox.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("calvane"));
}

void TApplication::setTitle(const QString &title)
{
    controls::setApplicationTitle(title);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        controls::showException(error);
    }
    return false;
}
