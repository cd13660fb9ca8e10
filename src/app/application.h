#pragma once

#include <QApplication>

// The windowing application: carries the program's title and shows any
// error that escapes an event handler in the standard error box, after
// which the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    void setTitle(const QString &title);

    bool notify(QObject *receiver, QEvent *event) override;
};
