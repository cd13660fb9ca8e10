// SPDX-License-Identifier: MIT
#include "app/displaystart.h"

#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

// The one line said when no window system could be started, from what Qt
// said while it tried and the display variables.
class TestDisplayStart : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data to fill the table for the slot of the same name without
    // the ending; it is not a test itself.
    void failureLine_data();
    void failureLine();
    void crashWhileStartingKeepsWhatWasSaid_data();
    void crashWhileStartingKeepsWhatWasSaid();
};

void TestDisplayStart::failureLine_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    // A bare string literal streamed into a row would be stored as a QString and not fit this
    // column. The expected lines are therefore QByteArrays, either through adding howToStart or by
    // an explicit wrap.
    QTest::addColumn<QByteArray>("line");
    // Part of every row's messages, yet no expected line repeats it: it tells only that the start
    // failed, not why.
    const QString noPlatform = "This application failed to start because no Qt platform plugin could be initialized. "
                               "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: xcb.";
    const QByteArray howToStart = "Start Calvane in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland).\n";
    QTest::addRow("nothing set")
        << QStringList{"could not connect to display ", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.", noPlatform}
        << QByteArray() << QByteArray()
        << "calvane: cannot open a display: none is set. " + howToStart;
    // Unlike the null arrays of the row above, these are set but empty, as after DISPLAY= in a
    // shell; both must give the same line.
    QTest::addRow("empty values count as unset")
        << QStringList{noPlatform} << QByteArray("") << QByteArray("")
        << "calvane: cannot open a display: none is set. " + howToStart;
    QTest::addRow("an X display that does not answer")
        << QStringList{"could not connect to display :4711", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                       "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.", noPlatform}
        << QByteArray(":4711") << QByteArray()
        << "calvane: cannot open a display (DISPLAY=:4711, WAYLAND_DISPLAY unset). " + howToStart;
    QTest::addRow("a Wayland display that does not answer")
        << QStringList{"Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.", noPlatform}
        << QByteArray() << QByteArray("wayland-1")
        << "calvane: cannot open a display (DISPLAY unset, WAYLAND_DISPLAY=wayland-1). " + howToStart;
    // The wording decides: "Could not find" means that the plugin is missing, whereas "Could not
    // load ... even though it was found" in the rows above leads to the display message.
    QTest::addRow("Wayland's plugin not installed")
        << QStringList{"Could not find the Qt platform plugin \"wayland\" in \"\"", noPlatform}
        << QByteArray() << QByteArray("wayland-0")
        << QByteArray("calvane: cannot start: Qt's platform plugin \"wayland\" is not installed (it comes with the package qt6-wayland).\n");
    // DISPLAY is set, but no message tells of a failed connection, so the missing plugin is named
    // as the reason. The package hint of the row above is absent for this name.
    QTest::addRow("a platform that does not exist")
        << QStringList{"Could not find the Qt platform plugin \"no-such-platform\" in \"\"", noPlatform}
        << QByteArray(":0") << QByteArray()
        << QByteArray("calvane: cannot start: Qt's platform plugin \"no-such-platform\" is not installed.\n");
    // X11 was there but failed: the missing Wayland plugin is not the reason.
    QTest::addRow("X failed, Wayland's plugin missing")
        << QStringList{"could not connect to display :9", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.",
                       "Could not find the Qt platform plugin \"wayland\" in \"\"", noPlatform}
        << QByteArray(":9") << QByteArray()
        << "calvane: cannot open a display (DISPLAY=:9, WAYLAND_DISPLAY unset). " + howToStart;
    // clang-format on
}

void TestDisplayStart::failureLine()
{
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, line);
    QCOMPARE(displayFailureLine(messages, display, waylandDisplay), line);
}

void TestDisplayStart::crashWhileStartingKeepsWhatWasSaid_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("segmentation fault") << SIGSEGV;
    QTest::newRow("abort") << SIGABRT;
}

// A program that dies while the guard holds standard error back (a crash in
// a platform plugin, a sanitizer's report) still leaves what it said, and
// dies of the same signal.
void TestDisplayStart::crashWhileStartingKeepsWhatWasSaid()
{
    QFETCH(int, signal);
    int pipeEnds[2];
    // Made before the fork so that parent and child share it; the child's standard error comes
    // back through it.
    QVERIFY(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // Created only after standard error has become the pipe, so what the guard holds back and
        // later gives out is the pipe's end and not the test's own output.
        DisplayStartGuard guard;
        const char said[] = "said before the crash\n";
        // One byte less than the array, to leave out the terminating zero.
        if (::write(STDERR_FILENO, said, sizeof said - 1) < 0)
            std::_Exit(3);
        ::raise(signal);
        // Reached only if the signal did not end the child. _Exit keeps the child from returning
        // into the test runner as a second copy of it, and the code 4 tells this case from the
        // failed write's 3.
        std::_Exit(4);
    }
    ::close(pipeEnds[1]);
    QByteArray output;
    char buffer[256];
    ssize_t size = 0;
    // Reads until every write end is closed, which is why the parent closes its own first;
    // otherwise the loop would wait forever. Emptying the pipe before waitpid also means that the
    // child cannot block on a full one.
    while ((size = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size);
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler reports the signal and decides how it ends.
    QVERIFY2(WIFSIGNALED(status) || WEXITSTATUS(status) == 1, qPrintable(QStringLiteral("status %1").arg(status)));
#else
    // False for a child that left through _Exit with 3 or 4; the raw status is then printed.
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("status %1").arg(status)));
    // The guard may step in when the signal arrives, but the parent must still see the original
    // one: SIGSEGV must not turn into SIGABRT.
    QCOMPARE(WTERMSIG(status), signal);
#endif
    QVERIFY2(output.contains("said before the crash"), output.constData());
}

QTEST_APPLESS_MAIN(TestDisplayStart)
#include "tst_displaystart.moc"
