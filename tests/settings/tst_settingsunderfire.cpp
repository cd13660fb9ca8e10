#include "settings/reginifile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QList<QByteArray> Names = {"Decimal Number", "Left", "Top", "Center", "StayOnTop"};
} // namespace

// The settings file is replaced whole at every write: killing a writer at any
// moment, or two writers at once, never leaves a torn file.
class TestSettingsUnderFire : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedWriterLeavesOldOrNewFile();
    void twoWritersAtOnceLeaveAWholeFile();

private:
    QString filePath() const { return home->filePath("Software/Brantwick.ini"); }
    std::unique_ptr<QProcess> startWriter(long first, long rounds = -1);
    // The five values in write order, or nothing when the file is not whole.
    std::optional<QList<long>> storedValues() const;

    std::unique_ptr<QTemporaryDir> home;
};

void TestSettingsUnderFire::init()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
}

void TestSettingsUnderFire::cleanup()
{
    home.reset();
}

std::unique_ptr<QProcess> TestSettingsUnderFire::startWriter(long first, long rounds)
{
    auto writer = std::make_unique<QProcess>();
    QStringList arguments{QString::number(first)};
    if (rounds >= 0)
        arguments << QString::number(rounds);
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
    // A whole set to start from.
    auto seed = startWriter(0, 1);
    QVERIFY(seed->waitForFinished());
    QVERIFY(storedValues().has_value());

    auto *random = QRandomGenerator::global();
    long next = 1;
    int killedWhileWriting = 0;
    for (int run = 0; run < 300; ++run) {
        auto writer = startWriter(next);
        QVERIFY(writer->waitForReadyRead(10000));
        QTest::qWait(static_cast<int>(random->bounded(8)));
        writer->kill();
        QVERIFY(writer->waitForFinished());

        // Each write replaced the file whole: all five values are there, and
        // since every round writes greater numbers from the first value on,
        // they never grow in write order.
        const auto values = storedValues();
        QVERIFY2(values.has_value(), qPrintable(QString("run %1: the file is not whole").arg(run)));
        QVERIFY2(std::is_sorted(values->rbegin(), values->rend()), qPrintable(QString("run %1").arg(run)));
        killedWhileWriting += values->first() != values->last() ? 1 : 0;
        next = values->first() + 1;
    }
    // The kills did land between the writes of a round, not only between rounds.
    QVERIFY(killedWhileWriting > 0);
    QVERIFY(next > 1);
}

void TestSettingsUnderFire::twoWritersAtOnceLeaveAWholeFile()
{
    auto first = startWriter(1000, 400);
    auto second = startWriter(5000, 400);
    QVERIFY(first->waitForFinished(60000));
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->exitCode(), 0);
    const auto values = storedValues();
    QVERIFY(values.has_value());
    for (long value : *values)
        QVERIFY((value >= 1000 && value < 1400) || (value >= 5000 && value < 5400));
    QCOMPARE(QDir(home->filePath("Software")).entryList(QDir::Files), QStringList{"Brantwick.ini"});
}

QTEST_GUILESS_MAIN(TestSettingsUnderFire)
#include "tst_settingsunderfire.moc"
