// SPDX-License-Identifier: MIT
// One update check with the real component and the program's progress
// window, in a process of its own, for what a test or a benchmark cannot
// see from inside a process that did other work first: its peak memory,
// and the time from the destination notice to the download's end.
//
//   calvane-update-probe [--one-cpu] [--no-start] ADDRESS PUBLIC_KEY [AUTHORITY.pem]
//
// It answers Yes and OK, downloads into TMPDIR and (unless --no-start)
// starts the release, then prints one "name value" line for each of:
//   before-kib   peak resident memory before the check (VmHWM)
//   peak-kib     peak resident memory after it
//   download-ms  from the destination notice to the end of the download
//   outcome      "downloaded", or the event that ended the check
//   destination  the path the notice named
// --one-cpu: every thread of the process on the first CPU it may use.
#include "update/webupdateengine.h"
#include "windows/downloadprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

#include <sched.h>

namespace {

qint64 peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^VmHWM:\\s+(\\d+) kB"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool keepToOneCpu()
{
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            return ::sched_setaffinity(0, sizeof one, &one) == 0;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // The program's own allocation set-up (one arena), so the probe's time
    // and memory are the program's.
    mallopt(M_ARENA_MAX, 1);
    // Before any thread exists, so that every one inherits it.
    bool oneCpu = false;
    bool start = true;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--one-cpu"))
            oneCpu = true;
        else if (argument == QLatin1String("--no-start"))
            start = false;
        else
            arguments << argument;
    }
    if (oneCpu && !keepToOneCpu()) {
        std::fputs("calvane-update-probe: cannot keep to one CPU\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (arguments.size() < 2) {
        std::fputs("usage: calvane-update-probe [--one-cpu] [--no-start] ADDRESS PUBLIC_KEY [AUTHORITY.pem]\n", stderr);
        return 2;
    }
    if (arguments.size() > 2) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!tls.addCaCertificates(arguments[2])) {
            std::fputs("calvane-update-probe: no certificate in the authority's file\n", stderr);
            return 2;
        }
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    WebUpdateEngine component;
    component.ProductInfo.URL = arguments[0];
    component.ProductInfo.Version = QStringLiteral("4.2");
    component.PublicKey = arguments[1].toLatin1();
    component.Options = start ? TmxWebUpdate::uoRunUpdate : 0;
    component.ShowInformation = [](const QByteArray &, const QUrl &, const TmxWebUpdate::InfoCaptions &) {
        return true;
    };

    // The progress window as the program shows it, fed every event.
    DownloadProgress progress;
    QObject::connect(&component, &TmxWebUpdate::OnTransferStarted, &progress, [&](TmxWebUpdate::TransferKind) {
        progress.start(QStringLiteral("Downloading"));
        progress.show();
    });
    QObject::connect(&component, &TmxWebUpdate::OnTransferProgress, &progress, &DownloadProgress::setProgress);
    QObject::connect(&component, &TmxWebUpdate::OnTransferEnded, &progress, &QWidget::hide);

    QString outcome = QStringLiteral("no event");
    QString destination;
    QElapsedTimer download;
    qint64 downloadMs = -1;
    QObject::connect(&component, &TmxWebUpdate::OnDownloadError, [&] { outcome = QStringLiteral("download-error"); });
    QObject::connect(&component, &TmxWebUpdate::OnNoUpdateFound, [&] { outcome = QStringLiteral("no-update"); });
    QObject::connect(&component, &TmxWebUpdate::OnGetClientFileName, [&](QString &path) {
        destination = path;
        download.start();
    });
    QObject::connect(&component, &TmxWebUpdate::OnAfterDownload, [&](const QString &) {
        downloadMs = download.elapsed();
        outcome = QStringLiteral("downloaded");
    });

    const qint64 before = peakResidentKib();
    component.CheckForUpdates();
    const qint64 peak = peakResidentKib();
    std::printf("before-kib %lld\npeak-kib %lld\ndownload-ms %lld\noutcome %s\ndestination %s\n",
                static_cast<long long>(before), static_cast<long long>(peak), static_cast<long long>(downloadMs),
                qPrintable(outcome), qPrintable(destination));
    return 0;
}
