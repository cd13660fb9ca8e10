// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTest>

#include <cstdio>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body`, a part of a test that needs a user without root's rights
// (root may write to any file): directly when the test runs as such a user;
// as root (as in CI), in a child process that gives root up for the user
// "nobody" (65534), to whom `home` and all in it are given first. The test
// fails when `body` failed there; the child's messages are the test's.
template <typename Body>
void runUnprivileged(const QString &home, Body body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t Nobody = 65534;
    const auto give = [](const QString &path) {
        return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
    };
    QVERIFY(give(home));
    QDirIterator files(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext())
        QVERIFY(give(files.next()));

    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(3);
        body();
        std::fflush(nullptr);
        ::_exit(QTest::currentTestFailed() ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             qPrintable(QStringLiteral("the test failed as the user nobody (status %1)").arg(status)));
}
