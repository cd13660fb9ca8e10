// SPDX-License-Identifier: MIT
// A test that leaves a modal window open by mistake: the test programs'
// watchdog must fail it and close the window, so that the run ends. CTest
// runs it with a one-second limit and expects exactly that failure.
#include "testmain.h"

#include <QDialog>

class TestModalWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void modalWindowLeftOpen()
    {
        QDialog forgotten;
        forgotten.setWindowTitle(QStringLiteral("Forgotten"));
        forgotten.exec();
    }
};

CALVANE_TEST_MAIN(TestModalWatchdog, QApplication)

#include "tst_modalwatchdog.moc"
