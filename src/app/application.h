// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <future>

// The windowing application: carries the program's title and shows any
// error that escapes an event handler in the standard error box, after
// which the program goes on. The text cursor stops blinking after a while
// without input, as desktops do, so an idle program stays asleep. Every
// menu, the menu bars and their drop-downs as well as the text boxes' own,
// is set in the program's face whatever font the desktop gives.
// Before its first font it waits for `fontsReady`, where given (see
// preloadFontConfiguration()).
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv, std::future<void> fontsReady = {});

    void setTitle(const QString &title);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QTimer m_blinkTimeout;
    int m_flashTime = 0;
    QFont m_menuFont;
};
