// SPDX-License-Identifier: MIT
#include "settings/optionsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The window options in the settings file: what a load gives and what a
// save writes, with and without a window position to store.
class TestOptionsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadGivesDefaults();
    void saveWritesTheFiveValuesInOrder();
    void saveWithoutPositionKeepsTheStoredOne_data();
    void saveWithoutPositionKeepsTheStoredOne();

private:
    QString filePath() const { return home->filePath("Software/Brantwick.ini"); }
    void store(const QByteArray &content);
    QByteArray stored() const;

    // Holds the configuration folder of the running test only. It is remade before each test and
    // each data row, so no test sees a file that another one left.
    std::unique_ptr<QTemporaryDir> home;
};

void TestOptionsStore::init()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
}

void TestOptionsStore::cleanup()
{
    home.reset();
}

void TestOptionsStore::store(const QByteArray &content)
{
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestOptionsStore::stored() const
{
    QFile file(filePath());
    // The marker tells a missing file from an empty one: a comparison with an empty text passes
    // only when the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestOptionsStore::loadGivesDefaults()
{
    const auto loaded = settings::OptionsStore::load(QPoint(12, 34));
    QCOMPARE(loaded.options.DecimalNumber, 0);
    QCOMPARE(loaded.options.CenterFlag, 0);
    QCOMPARE(loaded.options.StayOnTopFlag, 0);
    // No file existed, so the position handed to load comes back unchanged.
    QCOMPARE(loaded.position, QPoint(12, 34));
    QCOMPARE(stored(), QByteArray()); // the key is made, empty
}

void TestOptionsStore::saveWritesTheFiveValuesInOrder()
{
    settings::OptionsStore::save({7, 1, 0}, QPoint(-5, 40));
    // The position goes between the number and the two flags: 7, then -5 and 40, then 1 and 0. The
    // comparison is byte for byte, so a change of order or spelling fails.
    QCOMPARE(stored(), QByteArray("[Calvane]\nDecimal Number=7\nLeft=-5\nTop=40\nCenter=1\nStayOnTop=0\n"));
    // A fallback of (0, 0) differs from the saved (-5, 40), so the position checked below can only
    // come from the file.
    const auto loaded = settings::OptionsStore::load(QPoint());
    QCOMPARE(loaded.options.DecimalNumber, 7);
    QCOMPARE(loaded.options.CenterFlag, 1);
    QCOMPARE(loaded.position, QPoint(-5, 40));
}

void TestOptionsStore::saveWithoutPositionKeepsTheStoredOne_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Decimal Number is replaced where it stands, on the fourth line, and the two missing flags
    // are appended after it; Left and Top keep their lines.
    QTest::addRow("position stored")
        << QByteArray("[Calvane]\nLeft=300\nTop=200\nDecimal Number=1\n")
        << QByteArray("[Calvane]\nLeft=300\nTop=200\nDecimal Number=2\nCenter=0\nStayOnTop=1\n");
    // Without a position no Left or Top line is made up.
    QTest::addRow("nothing stored yet")
        << QByteArray()
        << QByteArray("[Calvane]\nDecimal Number=2\nCenter=0\nStayOnTop=1\n");
    // clang-format on
}

void TestOptionsStore::saveWithoutPositionKeepsTheStoredOne()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    store(before);
    settings::OptionsStore::save({2, 0, 1}, std::nullopt);
    QCOMPARE(stored(), after);
}

QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
