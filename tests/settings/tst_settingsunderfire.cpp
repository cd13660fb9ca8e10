// SPDX-License-Identifier: MIT
#include "settings/reginifile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

#include <sys/file.h>
#include <sys/stat.h>

namespace {
const QString Key = QStringLiteral("Software\\Brantwick");
const QList<QByteArray> Names = {"Decimal Number", "Left", "Top", "Center", "StayOnTop"};

// The next line the process prints, without its line break; empty once the
// process has ended without printing one.
QByteArray nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(-1))
            return {};
    }
    return process.readLine().trimmed();
}

void release(QProcess &process)
{
    process.write("\n");
    process.waitForBytesWritten(-1);
}

// Waits for the end of the process; an empty text when it ended with exit
// code 0, otherwise what went wrong.
QString failureOf(QProcess &process)
{
    if (!process.waitForFinished(-1))
        return QStringLiteral("the writer did not finish: %1").arg(process.errorString());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return QStringLiteral("the writer ended with %1 %2: %3")
        .arg(process.exitStatus() == QProcess::NormalExit ? "exit code" : "signal")
        .arg(process.exitCode())
        .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

// A settings folder of its own, in memory when /dev/shm is there: every
// write syncs the file and its lock to disk, and these tests write thousands
// of times.
std::unique_ptr<QTemporaryDir> newConfigHome()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                            : QDir::tempPath();
    auto home = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tst_settingsunderfire-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
    return home;
}

QString text(const QList<long> &values)
{
    QStringList parts;
    for (long value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(' '));
}
} // namespace

// The settings file is replaced whole at every write under a lock: killing a
// writer at any moment, or two writers at once, never leaves a torn file or
// loses a line, and a lock left by a killed writer does not block the next.
class TestSettingsUnderFire : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedWriterLeavesOldOrNewFile();
    void twoWritersAtOnceLeaveAWholeFile();
    void writersReleasedTogetherOnAMissingFileBothSave();
    void lockOfADeadWriterIsTakenOver_data();
    void lockOfADeadWriterIsTakenOver();
    void lockWhoseHolderCannotBeChecked_data();
    void lockWhoseHolderCannotBeChecked();
    void twoWritersBehindAnUncheckedLockBothSave();
    void noRegularLockFile_data();
    void noRegularLockFile();

private:
    QString filePath() const { return home->filePath("Software/Brantwick.ini"); }
    QStringList folderContents() const { return QDir(home->filePath("Software")).entryList(QDir::Files); }
    std::unique_ptr<QProcess> startWriter(const QStringList &arguments);
    // The five values in write order, or nothing when the file is not whole.
    std::optional<QList<long>> storedValues() const;

    std::unique_ptr<QTemporaryDir> home;
};

void TestSettingsUnderFire::init()
{
    home = newConfigHome();
    QVERIFY(home->isValid());
}

void TestSettingsUnderFire::cleanup()
{
    home.reset();
}

std::unique_ptr<QProcess> TestSettingsUnderFire::startWriter(const QStringList &arguments)
{
    auto writer = std::make_unique<QProcess>();
    writer->start(QStringLiteral(SETTINGS_WRITER), arguments);
    return writer;
}

std::optional<QList<long>> TestSettingsUnderFire::storedValues() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() != 7 || lines[0] != "[Calvane]" || !lines[6].isEmpty())
        return std::nullopt;
    QList<long> values;
    for (int i = 0; i < Names.size(); ++i) {
        const QByteArray prefix = Names[i] + '=';
        if (!lines[i + 1].startsWith(prefix))
            return std::nullopt;
        bool ok = false;
        values << lines[i + 1].mid(prefix.size()).toLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return values;
}

void TestSettingsUnderFire::killedWriterLeavesOldOrNewFile()
{
    // Where each writer is killed comes from a seeded generator; setting
    // CALVANE_KILL_SEED to a printed seed replays the same kills.
    const quint32 seed = qEnvironmentVariableIsSet("CALVANE_KILL_SEED")
                             ? qEnvironmentVariable("CALVANE_KILL_SEED").toUInt()
                             : QRandomGenerator::system()->generate();
    qInfo("kill seed %u (CALVANE_KILL_SEED=%u replays it)", seed, seed);
    QRandomGenerator random(seed);

    // A whole set to start from.
    auto start = startWriter({"0", "1"});
    const QString startFailure = failureOf(*start);
    QVERIFY2(startFailure.isEmpty(), qPrintable(startFailure));
    QList<long> values = storedValues().value_or(QList<long>());
    QCOMPARE(values, QList<long>(Names.size(), 0));

    constexpr int Runs = 300;
    long next = 1;
    int killedMidRound = 0;
    int locksLeft = 0;
    int emptyLocksLeft = 0;
    // How long the last reported write took, from its release to its report.
    qint64 saveMicroseconds = 1000;
    for (int run = 0; run < Runs; ++run) {
        // The writer waits for a byte before each write, so it is killed
        // after exactly `saves` reported writes, while the next one runs or
        // just after it: the jitter is a share of the time a write takes here.
        const int saves = static_cast<int>(random.bounded(12));
        const double share = random.bounded(1.5);
        auto writer = startWriter({QString::number(next), QStringLiteral("--step")});
        // Write i of this writer stores next + i / 5 under name i % 5.
        QList<long> expected = values;
        for (int i = 0; i < saves; ++i) {
            QElapsedTimer save;
            save.start();
            release(*writer);
            const QByteArray line = nextLine(*writer);
            QVERIFY2(line == "saved",
                     qPrintable(QStringLiteral("run %1, write %2: %3")
                                    .arg(run)
                                    .arg(i)
                                    .arg(line.isEmpty() ? failureOf(*writer) : QString::fromUtf8(line))));
            saveMicroseconds = save.nsecsElapsed() / 1000;
            expected[i % Names.size()] = next + i / Names.size();
        }
        QList<long> oneMore = expected;
        oneMore[saves % Names.size()] = next + saves / Names.size();
        const auto jitter = static_cast<unsigned long>(share * static_cast<double>(saveMicroseconds));
        release(*writer);
        QThread::usleep(jitter);
        writer->kill();
        QVERIFY(writer->waitForFinished(-1));
        if (const QFileInfo lock(filePath() + ".lock"); lock.exists()) {
            ++locksLeft;
            emptyLocksLeft += lock.size() == 0 ? 1 : 0;
        }

        // Each write replaced the file whole: all five values are there, and
        // since every round writes greater numbers from the first value on,
        // they never grow in write order. The file holds every reported
        // write and at most the one that was under way.
        const auto stored = storedValues();
        const QString where = QStringLiteral("run %1 (%2 saves, %3 us)").arg(run).arg(saves).arg(jitter);
        QVERIFY2(stored.has_value(), qPrintable(where + ": the file is not whole"));
        QVERIFY2(std::is_sorted(stored->rbegin(), stored->rend()), qPrintable(where + ": " + text(*stored)));
        QVERIFY2(*stored == expected || *stored == oneMore,
                 qPrintable(QStringLiteral("%1: the file holds %2, expected %3 or %4")
                                .arg(where, text(*stored), text(expected), text(oneMore))));
        values = *stored;
        killedMidRound += values.first() != values.last() ? 1 : 0;
        next = values.first() + 1;
    }
    qInfo("%d of %d kills left the lock behind (%d of them empty); the next writer took it over", locksLeft, Runs,
          emptyLocksLeft);
    // The kills did land between the writes of a round, not only between rounds.
    QVERIFY(killedMidRound > 0);
    QVERIFY(next > 1);

    // The last kill may have left a lock too: one more writer takes it over
    // and leaves no lock behind.
    auto last = startWriter({QString::number(next), "1"});
    const QString lastFailure = failureOf(*last);
    QVERIFY2(lastFailure.isEmpty(), qPrintable(lastFailure));
    QCOMPARE(storedValues().value_or(QList<long>()), QList<long>(Names.size(), next));
    QVERIFY(!QFile::exists(filePath() + ".lock"));
}

void TestSettingsUnderFire::twoWritersAtOnceLeaveAWholeFile()
{
    auto first = startWriter({"1000", "400", "--barrier"});
    auto second = startWriter({"5000", "400", "--barrier"});
    QCOMPARE(nextLine(*first), QByteArray("ready"));
    QCOMPARE(nextLine(*second), QByteArray("ready"));
    release(*first);
    release(*second);
    const QString firstFailure = failureOf(*first);
    const QString secondFailure = failureOf(*second);
    QVERIFY2(firstFailure.isEmpty(), qPrintable(firstFailure));
    QVERIFY2(secondFailure.isEmpty(), qPrintable(secondFailure));
    const auto values = storedValues();
    QVERIFY(values.has_value());
    for (long value : *values)
        QVERIFY((value >= 1000 && value < 1400) || (value >= 5000 && value < 5400));
    QCOMPARE(folderContents(), QStringList{"Brantwick.ini"});
}

void TestSettingsUnderFire::writersReleasedTogetherOnAMissingFileBothSave()
{
    // Both writers wait at a barrier and start together on a missing file:
    // both open it, and each one's section survives the other's writes.
    for (int round = 0; round < 50; ++round) {
        home = newConfigHome();
        QVERIFY(home->isValid());
        const long calvaneValue = 100 + round;
        const long otherValue = 900 + round;
        auto calvane = startWriter({QString::number(calvaneValue), "1", "--barrier"});
        auto other = startWriter({QString::number(otherValue), "1", "--barrier", "--section", "Other"});
        QCOMPARE(nextLine(*calvane), QByteArray("ready"));
        QCOMPARE(nextLine(*other), QByteArray("ready"));
        QVERIFY(!QFile::exists(filePath()));
        release(*calvane);
        release(*other);

        const QString calvaneFailure = failureOf(*calvane);
        const QString otherFailure = failureOf(*other);
        QVERIFY2(calvaneFailure.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(calvaneFailure)));
        QVERIFY2(otherFailure.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(otherFailure)));
        const settings::TRegIniFile registry(Key);
        for (const QByteArray &name : Names) {
            const QString where = QStringLiteral("round %1, %2").arg(round).arg(QString::fromLatin1(name));
            QVERIFY2(registry.ReadInteger("Calvane", QString::fromLatin1(name), -1) == calvaneValue, qPrintable(where));
            QVERIFY2(registry.ReadInteger("Other", QString::fromLatin1(name), -1) == otherValue, qPrintable(where));
        }
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 2 + 2 * Names.size());
        QCOMPARE(folderContents(), QStringList{"Brantwick.ini"});
    }
}

void TestSettingsUnderFire::lockOfADeadWriterIsTakenOver_data()
{
    // clang-format off
    QTest::addColumn<bool>("empty");

    QTest::addRow("lock with the dead writer's process id") << false;
    // Left by a writer killed after it made the lock and before it wrote
    // its process id; made a few seconds ago, as happens when it was killed.
    QTest::addRow("empty lock") << true;
    // clang-format on
}

void TestSettingsUnderFire::lockOfADeadWriterIsTakenOver()
{
    QFETCH(bool, empty);
    const QString lockPath = filePath() + ".lock";
    if (empty) {
        QVERIFY(QDir().mkpath(home->filePath("Software")));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    } else {
        auto holder = startWriter({"--abandon-lock"});
        QCOMPARE(nextLine(*holder), QByteArray("locked"));
        QVERIFY(holder->waitForFinished(-1));
        QCOMPARE(holder->exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(QFile::exists(lockPath));

    settings::TRegIniFile registry(Key);
    registry.WriteInteger("Calvane", "Left", 3);
    QCOMPARE(settings::TRegIniFile(Key).ReadInteger("Calvane", "Left", -1), 3);
    QCOMPARE(folderContents(), QStringList{"Brantwick.ini"});
}

void TestSettingsUnderFire::lockWhoseHolderCannotBeChecked_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("held");

    // QLockFile's lines: process id, program name, host name.
    QTest::addRow("another machine's lock, left behind")
        << QByteArray("4242\ncalvane\nanother-machine.invalid\n") << false;
    QTest::addRow("a lock that does not say whose it is") << QByteArray("not a lock\n") << false;
    // A file system that shares file locks between machines shows that its
    // holder still has it: it stays, and the write fails.
    QTest::addRow("another machine's lock, still held")
        << QByteArray("4242\ncalvane\nanother-machine.invalid\n") << true;
    // clang-format on
}

// A lock whose holder Qt cannot check (another machine sharing the home
// folder) is only stale for Qt after a while; the write waits a moment for it
// instead, then takes it over, or fails while its holder still holds it.
void TestSettingsUnderFire::lockWhoseHolderCannotBeChecked()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, held);
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    {
        QFile settingsFile(filePath());
        QVERIFY(settingsFile.open(QIODevice::WriteOnly));
        settingsFile.write("[Calvane]\nLeft=1\n");
    }
    const QString lockPath = filePath() + ".lock";
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    lock.write(content);
    lock.flush();
    // Modified "20 seconds from now", as by a machine whose clock runs ahead:
    // by its age, Qt would not count the lock stale within the write's whole
    // wait, so only the wait for an unchecked holder can end it.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(20), QFileDevice::FileModificationTime));
    if (held)
        QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);

    settings::TRegIniFile registry(Key);
    QString failure;
    try {
        registry.WriteInteger("Calvane", "Left", 3);
    } catch (const settings::RegistryError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (held) {
        QCOMPARE(failure, QStringLiteral("Failed to set data for 'Left'"));
        QCOMPARE(settings::TRegIniFile(Key).ReadInteger("Calvane", "Left", -1), 1);
        QFile left(lockPath);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), content);
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(settings::TRegIniFile(Key).ReadInteger("Calvane", "Left", -1), 3);
        QCOMPARE(folderContents(), QStringList{"Brantwick.ini"});
    }
}

// Both wait for another machine's lock left behind and take it over at about
// the same moment; the lock then still keeps each one's lines from the other.
void TestSettingsUnderFire::twoWritersBehindAnUncheckedLockBothSave()
{
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    QFile lock(filePath() + ".lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("4242\ncalvane\nanother-machine.invalid\n");
    lock.flush();
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(20), QFileDevice::FileModificationTime));
    lock.close();

    auto calvane = startWriter({"7", "1", "--barrier"});
    auto other = startWriter({"8", "1", "--barrier", "--section", "Other"});
    QCOMPARE(nextLine(*calvane), QByteArray("ready"));
    QCOMPARE(nextLine(*other), QByteArray("ready"));
    release(*calvane);
    release(*other);
    const QString calvaneFailure = failureOf(*calvane);
    const QString otherFailure = failureOf(*other);
    QVERIFY2(calvaneFailure.isEmpty(), qPrintable(calvaneFailure));
    QVERIFY2(otherFailure.isEmpty(), qPrintable(otherFailure));
    const settings::TRegIniFile registry(Key);
    for (const QByteArray &name : Names) {
        QCOMPARE(registry.ReadInteger("Calvane", QString::fromLatin1(name), -1), 7);
        QCOMPARE(registry.ReadInteger("Other", QString::fromLatin1(name), -1), 8);
    }
    QCOMPARE(folderContents(), QStringList{"Brantwick.ini"});
}

void TestSettingsUnderFire::noRegularLockFile_data()
{
    // clang-format off
    QTest::addColumn<bool>("fifo");

    // Qt reads the holder's lines from a lock it cannot take: from a FIFO it
    // would wait for a writer for ever, from /dev/zero read without end.
    QTest::addRow("FIFO") << true;
    QTest::addRow("link to /dev/zero") << false;
    // clang-format on
}

void TestSettingsUnderFire::noRegularLockFile()
{
    QFETCH(bool, fifo);
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    {
        QFile settingsFile(filePath());
        QVERIFY(settingsFile.open(QIODevice::WriteOnly));
        settingsFile.write("[Calvane]\nLeft=1\n");
    }
    const QString lockPath = filePath() + ".lock";
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lockPath));

    settings::TRegIniFile registry(Key);
    QString failure;
    try {
        registry.WriteInteger("Calvane", "Left", 3);
    } catch (const settings::RegistryError &error) {
        failure = QString::fromUtf8(error.what());
    }
    QCOMPARE(failure, QStringLiteral("Failed to set data for 'Left'"));
    QCOMPARE(settings::TRegIniFile(Key).ReadInteger("Calvane", "Left", -1), 1);
    const QFileInfo lock(lockPath);
    QVERIFY(fifo ? !lock.isFile() && lock.exists() : lock.isSymLink());
}

QTEST_GUILESS_MAIN(TestSettingsUnderFire)
#include "tst_settingsunderfire.moc"
