// SPDX-License-Identifier: MIT
#include "nginxserver.h"
#include "testsigning.h"
#include "update/minisign.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A release that records its start beside itself, then the rest of its
// size in zeros, which the shell never reads.
const QByteArray ReleaseHead = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.ran\"\nexit 0\n";
const QByteArray Comment = "version=4.3 file=setup.sh params=--big";
constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 MemoryMarginKib = 64 * 1024;

QByteArray metaLine(const char *name, const QByteArray &value)
{
    return "<META NAME=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\n";
}

// The prehashed signature of ReleaseHead followed by zeros to `size`.
QByteArray signSparseRelease(const TestSigningKey &key, qint64 size)
{
    update::Blake2b512 hasher;
    hasher.add(ReleaseHead.constData(), ReleaseHead.size());
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = size - ReleaseHead.size(); left > 0; left -= zeros.size())
        hasher.add(zeros.constData(), std::min<qint64>(left, zeros.size()));
    const auto hash = hasher.result();
    if (!hash)
        return {};
    TestSignature parts;
    parts.algorithm = "ED";
    parts.keyId = key.keyId;
    parts.signature = key.detached(QByteArray(reinterpret_cast<const char *>(hash->data()), qsizetype(hash->size())));
    parts.trustedComment = Comment;
    key.signGlobal(parts);
    return parts.text();
}

} // namespace

// Releases of a gigabyte and more, each downloaded by one check in a
// process of its own (calvane-update-probe), which reports its peak
// resident memory before and after: from Debian's nginx over http, https
// and https offering HTTP/2, on all CPUs and on one, and past 2^31 bytes.
// The releases are sparse on the server's side; what the check writes is
// removed after each.
class TestBigRelease : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void memoryStaysBounded_data();
    void memoryStaysBounded();
    void releasePastTwoGiB();

private:
    // Serves a signed release of `size` bytes with its page.
    void serveRelease(qint64 size);
    // Runs one check against `port`; its report, "name value" a line.
    QHash<QString, QString> runCheck(const QString &port, bool oneCpu);
    // The release ran from where the notice said, and goes with its folder.
    void verifyStartedAndRemove(const QString &destination);

    std::unique_ptr<NginxServer> nginx;
    std::unique_ptr<QTemporaryDir> temp;
    TestSigningKey key;
    qsizetype protocolsBefore = 0;
};

void TestBigRelease::initTestCase()
{
    nginx = std::make_unique<NginxServer>();
    QVERIFY2(nginx->error().isEmpty(), qPrintable(nginx->error()));
    key = TestSigningKey::generate();
    serveRelease(GiB);
}

void TestBigRelease::cleanupTestCase()
{
    nginx.reset();
}

void TestBigRelease::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
}

void TestBigRelease::cleanup()
{
    temp.reset();
}

void TestBigRelease::serveRelease(qint64 size)
{
    QVERIFY(nginx->serve("/update.htm", metaLine("mxProduct", "Calvane") + metaLine("mxVersion", "4.3")
                                            + metaLine("mxDownload", "files/setup.sh")
                                            + metaLine("mxClientSideName", "setup.sh")
                                            + metaLine("mxRunParameters", "--big")));
    QVERIFY(nginx->serve("/files/setup.sh", ReleaseHead));
    QVERIFY(QFile::resize(nginx->filePath("/files/setup.sh"), size));
    const QByteArray signature = signSparseRelease(key, size);
    QVERIFY(!signature.isEmpty());
    QVERIFY(nginx->serve("/files/setup.sh.minisig", signature));
    protocolsBefore = nginx->protocols().size();
}

QHash<QString, QString> TestBigRelease::runCheck(const QString &port, bool oneCpu)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp->path());
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    if (oneCpu)
        arguments << QStringLiteral("--one-cpu");
    arguments << nginx->url(port, QStringLiteral("/update.htm")).toString() << QString::fromLatin1(key.publicKeyLine())
              << nginx->authorityCertificate();
    probe.start(QStringLiteral(CALVANE_UPDATE_PROBE), arguments);
    QHash<QString, QString> report;
    if (!probe.waitForFinished(240'000)) {
        probe.kill();
        probe.waitForFinished();
        return report;
    }
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            report.insert(QString::fromUtf8(line.left(blank)), QString::fromUtf8(line.mid(blank + 1)));
    }
    return report;
}

void TestBigRelease::verifyStartedAndRemove(const QString &destination)
{
    QCOMPARE(QFileInfo(destination).absolutePath().section(QLatin1Char('/'), 0, -2),
             QFileInfo(temp->path()).canonicalFilePath());
    QFile ran(destination + ".ran");
    QTRY_VERIFY_WITH_TIMEOUT(ran.exists() && ran.size() > 0, 60'000);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("--big\n"));
    QVERIFY(QDir(QFileInfo(destination).absolutePath()).removeRecursively());
}

void TestBigRelease::memoryStaysBounded_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("oneCpu");
    for (const char *port : {"http", "https", "http2"}) {
        QTest::addRow("%s, all CPUs", port) << port << false;
        QTest::addRow("%s, one CPU", port) << port << true;
    }
}

// A 1 GiB release raises the peak resident memory by at most 64 MiB over
// each transport, also when the network's thread and the check share one
// CPU, and it is verified and started. The file comes over HTTP/1.1 even
// where the server offers HTTP/2 (whose reading Qt 6.4 does not bound).
void TestBigRelease::memoryStaysBounded()
{
    QFETCH(QString, port);
    QFETCH(bool, oneCpu);
    const QHash<QString, QString> report = runCheck(port, oneCpu);
    QCOMPARE(report.value("outcome"), QStringLiteral("downloaded"));
    const qint64 before = report.value("before-kib").toLongLong();
    const qint64 peak = report.value("peak-kib").toLongLong();
    QVERIFY(before > 0);
    qInfo("peak resident memory %.1f MiB before the check, %.1f MiB after it (+%.1f MiB); download %s ms",
          double(before) / 1024, double(peak) / 1024, double(peak - before) / 1024,
          qPrintable(report.value("download-ms")));
    QVERIFY2(peak - before <= MemoryMarginKib,
             qPrintable(QStringLiteral("the peak rose by %1 MiB").arg(double(peak - before) / 1024)));
    const QString offered = port == "http2" ? "HTTP/2.0" : "HTTP/1.1";
    QTRY_COMPARE(nginx->protocols().mid(protocolsBefore),
                 QStringList({port + " /update.htm " + offered, port + " /files/setup.sh HTTP/1.1",
                              port + " /files/setup.sh.minisig " + offered}));
    protocolsBefore = nginx->protocols().size();
    verifyStartedAndRemove(report.value("destination"));
}

// 2.5 GiB, past what a 32-bit length holds: downloaded, verified, started.
// It needs that room in the temporary folder, and fails saying so when the
// machine has less.
void TestBigRelease::releasePastTwoGiB()
{
    const qint64 size = 5 * GiB / 2;
    const QStorageInfo storage(temp->path());
    const qint64 needed = size + GiB / 4;
    if (storage.bytesAvailable() < needed)
        QFAIL(qPrintable(QStringLiteral("the temporary folder %1 has %2 MiB free; this test needs %3 MiB")
                             .arg(temp->path())
                             .arg(storage.bytesAvailable() >> 20)
                             .arg(needed >> 20)));
    serveRelease(size);
    const QHash<QString, QString> report = runCheck(QStringLiteral("http"), false);
    QVERIFY(nginx->serve("/files/setup.sh", ReleaseHead));
    QCOMPARE(report.value("outcome"), QStringLiteral("downloaded"));
    QCOMPARE(QFileInfo(report.value("destination")).size(), size);
    verifyStartedAndRemove(report.value("destination"));
}

QTEST_GUILESS_MAIN(TestBigRelease)
#include "tst_bigrelease.moc"
