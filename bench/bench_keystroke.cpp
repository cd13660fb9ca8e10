// SPDX-License-Identifier: MIT
// One keystroke's whole path in the real main window: key filter, change
// handler, focus bounce, recompute and result text. Prints the median and
// the 99th percentile over many keystrokes.
#include "app/application.h"
#include "mainwindow/pagesdlg.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TApplication application(argc, argv);
    // Keep the real settings file out of the measurement.
    const QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    TPagesDlg window;
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    auto *input = window.findChild<QLineEdit *>("MemoInput");
    auto *output = window.findChild<QLineEdit *>("MemoOutput");

    // Type a number, then delete it again, over and over.
    const QString typed = QStringLiteral("123456.789012");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::vector<qint64> nanoseconds;
    nanoseconds.reserve(static_cast<std::size_t>(rounds) * 2 * typed.size());
    QElapsedTimer timer;
    QString lastResult;
    for (int round = 0; round < rounds; ++round) {
        for (QChar c : typed) {
            timer.start();
            QTest::keyClick(input, c.toLatin1());
            nanoseconds.push_back(timer.nsecsElapsed());
        }
        for (int i = 0; i < typed.size(); ++i) {
            timer.start();
            QTest::keyClick(input, Qt::Key_Backspace);
            nanoseconds.push_back(timer.nsecsElapsed());
        }
        lastResult = output->text();
    }
    if (lastResult != QStringLiteral(" 0")) {
        std::fprintf(stderr, "unexpected result %s\n", qPrintable(lastResult));
        return 1;
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    auto at = [&](double q) {
        const auto index = static_cast<std::size_t>(q * static_cast<double>(nanoseconds.size() - 1));
        return static_cast<double>(nanoseconds[index]) / 1000.0;
    };
    std::printf("keystrokes: %zu\nmedian: %.1f us\np99: %.1f us\nmax: %.1f us\n", nanoseconds.size(), at(0.5), at(0.99),
                at(1.0));
    return 0;
}
