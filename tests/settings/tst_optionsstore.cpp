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
    void positionStoredOnlyWhenRead_data();
    void positionStoredOnlyWhenRead();

private:
    QString filePath() const { return home->filePath("Software/Brantwick.ini"); }
    void store(const QByteArray &content);
    QByteArray stored() const;

    std::unique_ptr<QTemporaryDir> home;
};

void TestOptionsStore::init()
{
    // QTest calls init() before each test function and each data row, so a file stored for one row
    // cannot be read by the next.
    home = std::make_unique<QTemporaryDir>();
    // load() and save() take no path, so this variable is what leads them to the temporary folder.
    // It has to be set before either is called.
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
    // The destructor closes the file on return, so the bytes are written out before the test goes
    // on to load() or save().
    file.write(content);
}

QByteArray TestOptionsStore::stored() const
{
    QFile file(filePath());
    // The marker keeps a file that does not exist apart from an empty one; loadGivesDefaults()
    // relies on that difference.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestOptionsStore::loadGivesDefaults()
{
    const auto loaded = settings::OptionsStore::load(QPoint(12, 34));
    QCOMPARE(loaded.options.DecimalNumber, 0);
    QCOMPARE(loaded.options.CenterFlag, 0);
    QCOMPARE(loaded.options.StayOnTopFlag, 0);
    QCOMPARE(loaded.position, QPoint(12, 34));
    QCOMPARE(stored(), QByteArray()); // the key is made, empty
}

void TestOptionsStore::saveWritesTheFiveValuesInOrder()
{
    // The braces fill DecimalNumber, CenterFlag and StayOnTopFlag in that order; the two lines of
    // the position are written between the first and the second.
    settings::OptionsStore::save({7, 1, 0}, QPoint(-5, 40));
    QCOMPARE(stored(), QByteArray("[Calvane]\nDecimal Number=7\nLeft=-5\nTop=40\nCenter=1\nStayOnTop=0\n"));
    // The fallback here is (0, 0), so getting (-5, 40) back shows that the position came from the
    // file.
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
    // Decimal Number=1 becomes 2 on its own line, while Center and StayOnTop, which have no line
    // yet, are added at the end of the section in the order of writing. Left and Top stay as they
    // are.
    QTest::addRow("position stored")
        << QByteArray("[Calvane]\nLeft=300\nTop=200\nDecimal Number=1\n")
        << QByteArray("[Calvane]\nLeft=300\nTop=200\nDecimal Number=2\nCenter=0\nStayOnTop=1\n");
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

void TestOptionsStore::positionStoredOnlyWhenRead_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("positionStored");
    QTest::addColumn<QPoint>("position");
    QTest::addRow("no file content") << QByteArray() << false << QPoint(12, 34);
    QTest::addRow("other values only") << QByteArray("[Calvane]\nCenter=1\n") << false << QPoint(12, 34);
    QTest::addRow("both") << QByteArray("[Calvane]\nLeft=0\nTop=1\n") << true << QPoint(0, 1);
    QTest::addRow("the defaults' own values") << QByteArray("[Calvane]\nLeft=12\nTop=34\n") << true << QPoint(12, 34);
    // One readable coordinate is enough for positionStored; the other comes from the fallback, so
    // Left=-3 without a Top gives (-3, 34).
    QTest::addRow("Left only") << QByteArray("[Calvane]\nLeft=-3\n") << true << QPoint(-3, 34);
    QTest::addRow("Top only") << QByteArray("[Calvane]\nTop=5\n") << true << QPoint(12, 5);
    // A blank after the digits makes "7 " as unreadable as "x", so neither value counts and the
    // whole fallback is given.
    QTest::addRow("both unreadable") << QByteArray("[Calvane]\nLeft=7 \nTop=x\n") << false << QPoint(12, 34);
    QTest::addRow("in another section") << QByteArray("[Other]\nLeft=1\nTop=2\n") << false << QPoint(12, 34);
    // clang-format on
}

// The first start is told apart from a stored position: a value counts
// when it was read, whatever it holds.
void TestOptionsStore::positionStoredOnlyWhenRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, positionStored);
    QFETCH(QPoint, position);
    store(content);
    const auto loaded = settings::OptionsStore::load(QPoint(12, 34));
    QCOMPARE(loaded.positionStored, positionStored);
    QCOMPARE(loaded.position, position);
}

QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
