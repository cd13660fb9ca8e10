// SPDX-License-Identifier: MIT
#include "settings/reginifile.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using settings::TRegIniFile;

namespace {
// The backslash becomes a folder level: this key is the file Software/Brantwick.ini below the
// configuration folder, the path that filePath() builds.
const QString Key = QStringLiteral("Software\\Brantwick");
const QString Section = QStringLiteral("Calvane");
// No row stores this number, so a read that gives it can only have handed back the default.
constexpr std::int32_t Default = -777;

// A file of exactly `size` bytes that ends in the given Left value.
// A file of `size` bytes: `filler` (one long comment line, or many empty
// lines), then the section with its one value.
QByteArray fileOfSize(qsizetype size, const QByteArray &left, char filler = ';')
{
    // The tail is counted into the size, so a longer value takes its room from the filler. With
    // "48" the tail has 19 bytes, which leaves size - 19 for the filler; size must not be smaller
    // than the tail.
    const QByteArray tail = "\n[Calvane]\nLeft=" + left + "\n";
    return QByteArray(size - tail.size(), filler) + tail;
}

// The text of the failure of the write, or "<no failure>".
QString failureOf(TRegIniFile &registry, const QString &name, std::int32_t value)
{
    try {
        // Only a RegistryError is turned into text. An exception of another type leaves this
        // function and is not mistaken for an expected failure.
        registry.WriteInteger(Section, name, value);
    } catch (const settings::RegistryError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no failure>");
}
} // namespace

class TestRegIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readIntegerText_data();
    void readIntegerText();
    void openingCreatesFolderAndEmptyFile();
    void reading_data();
    void reading();
    void writeCreatesSectionThenReplacesValue();
    void writeKeepsWhatItDoesNotKnow();
    void writeKeepsLineEndsAndByteOrderMark();
    void writeKeepsWhatOthersWroteSinceOpening_data();
    void writeKeepsWhatOthersWroteSinceOpening();
    void twoOpenKeysKeepEachOthersValues();
    void blockedFolderReadsDefaultsAndFailsWrites();
    void unwritableFileOrFolder_data();
    void unwritableFileOrFolder();
    void noRegularFileInPlace_data();
    void noRegularFileInPlace();
    void sizeBound_data();
    void sizeBound();
    void homeFromPasswordDatabase_data();
    void homeFromPasswordDatabase();

private:
    // Unscoped, so that the data table can hold the values as int; noRegularFileInPlace() casts
    // them back.
    enum InPlace { Fifo, LinkToZeroDevice, Folder, OverTheBound };
    QString filePath() const { return home->filePath("Software/Brantwick.ini"); }
    void writeFile(const QByteArray &content);
    QByteArray readFile() const;
    // Puts `thing` where the settings file belongs, replacing what was there.
    void putInPlace(InPlace thing);
    void removeFromPlace() const;
    // Whether `thing` is still there, untouched.
    bool stillInPlace(InPlace thing) const;

    std::unique_ptr<QTemporaryDir> home;
};

void TestRegIniFile::init()
{
    home = std::make_unique<QTemporaryDir>();
    // The key's path is worked out from the environment, so this must come before a test opens a
    // TRegIniFile. The new folder for each row also means that a test starts without a settings
    // file.
    qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit());
}

void TestRegIniFile::cleanup()
{
    home.reset();
}

void TestRegIniFile::writeFile(const QByteArray &content)
{
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestRegIniFile::readFile() const
{
    QFile file(filePath());
    // An empty file gives an empty array and an absent one gives the marker, so a comparison with
    // QByteArray() also proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestRegIniFile::readIntegerText_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // For the rows that are not valid the 0 is only a filler: readIntegerText() does not compare
    // it.
    QTest::addColumn<int>("value");

    const int max = std::numeric_limits<std::int32_t>::max();
    const int min = std::numeric_limits<std::int32_t>::min();
    QTest::addRow("decimal") << QByteArray("5") << true << 5;
    QTest::addRow("negative") << QByteArray("-12") << true << -12;
    QTest::addRow("plus sign") << QByteArray("+7") << true << 7;
    QTest::addRow("leading blanks") << QByteArray("   42") << true << 42;
    QTest::addRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::addRow("dollar hex") << QByteArray("$1F") << true << 31;
    QTest::addRow("x hex") << QByteArray("x1f") << true << 31;
    QTest::addRow("capital X hex") << QByteArray("X10") << true << 16;
    QTest::addRow("0x hex") << QByteArray("0x10") << true << 16;
    QTest::addRow("negative hex") << QByteArray("-$10") << true << -16;
    // Hex digits fill the 32 bits directly, so the top bit becomes the sign and $FFFFFFFF is -1. A
    // decimal number gets no such wrap: 2147483648 is refused below.
    QTest::addRow("hex is a 32-bit pattern") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::addRow("largest") << QByteArray("2147483647") << true << max;
    // The digits 2147483648 fit only together with the minus sign, so the range has to be checked
    // with the sign taken into account.
    QTest::addRow("smallest") << QByteArray("-2147483648") << true << min;
    QTest::addRow("too large") << QByteArray("2147483648") << false << 0;
    QTest::addRow("too small") << QByteArray("-2147483649") << false << 0;
    QTest::addRow("hex beyond 32 bits") << QByteArray("$100000000") << false << 0;
    // Far more digits than a 64-bit integer can hold: a parser that added them up without a check
    // for overflow could end at a number that looks valid.
    QTest::addRow("very long") << QByteArray(10000, '9') << false << 0;
    QTest::addRow("empty") << QByteArray("") << false << 0;
    QTest::addRow("blanks only") << QByteArray("  ") << false << 0;
    // Blanks are skipped before the number but not after it.
    QTest::addRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::addRow("trailing letter") << QByteArray("12a") << false << 0;
    QTest::addRow("sign only") << QByteArray("-") << false << 0;
    QTest::addRow("hex prefix only") << QByteArray("0x") << false << 0;
    QTest::addRow("blank after sign") << QByteArray("- 5") << false << 0;
    QTest::addRow("fraction") << QByteArray("1.5") << false << 0;
    QTest::addRow("tab is no blank") << QByteArray("\t5") << false << 0;
    // clang-format on
}

void TestRegIniFile::readIntegerText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    // The view carries its length, so the parser gets exactly these bytes and must not count on a
    // zero byte behind them.
    const auto result = settings::readIntegerText(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QCOMPARE(result.has_value(), valid);
    // An empty optional must not be dereferenced, so the value is compared only where one is
    // expected.
    if (valid)
        QCOMPARE(*result, value);
}

void TestRegIniFile::openingCreatesFolderAndEmptyFile()
{
    // The constructor alone creates the folder and the file. Nothing is written through this key,
    // yet the file is there afterwards with no bytes in it.
    const TRegIniFile registry(Key);
    QVERIFY(registry.isOpen());
    QCOMPARE(registry.fileName(), filePath());
    QCOMPARE(readFile(), QByteArray());
    QCOMPARE(registry.ReadInteger(Section, "Left", Default), Default);
}

void TestRegIniFile::reading_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("left");

    QTest::addRow("stored") << QByteArray("[Calvane]\nLeft=300\n") << 300;
    QTest::addRow("no section") << QByteArray("[Other]\nLeft=300\n") << Default;
    QTest::addRow("value in another section") << QByteArray("[Calvane]\nTop=1\n[Other]\nLeft=300\n") << Default;
    QTest::addRow("no value") << QByteArray("[Calvane]\nTop=300\n") << Default;
    QTest::addRow("empty value") << QByteArray("[Calvane]\nLeft=\n") << Default;
    QTest::addRow("not a number") << QByteArray("[Calvane]\nLeft=abc\n") << Default;
    QTest::addRow("names ignore case") << QByteArray("[calvane]\nLEFT=-12\n") << -12;
    QTest::addRow("first of two lines wins") << QByteArray("[Calvane]\nLeft=1\nLeft=2\n") << 1;
    // The length is given because the literal holds a zero byte, at which the constructor would
    // otherwise stop. The 22 bytes include "xyz" behind the zero, which must not make the value
    // unreadable: 25 is read.
    QTest::addRow("text ends at a zero byte") << QByteArray("[Calvane]\nLeft=25\0xyz\n", 22) << 25;
    QTest::addRow("CR LF line ends") << QByteArray("[Calvane]\r\nLeft=44\r\n") << 44;
    QTest::addRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Calvane]\nLeft=45\n") << 45;
    QTest::addRow("no final line break") << QByteArray("[Calvane]\nLeft=46") << 46;
    // The formula gives the same bytes on every run and passes through all values from 0 to 250,
    // among them zero bytes, line breaks and brackets. The section behind them must still be
    // found. The row also needs MaxKeyFileSize to be larger than these 10 MB, as a file over the
    // bound reads as Default.
    QByteArray garbage(10 << 20, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    QTest::addRow("10 MB of garbage first") << garbage + "\n[Calvane]\nLeft=48\n" << 48;
    // As above, the length of 26 keeps the zero bytes in the array. The line that begins with one
    // stands inside the section and must not end it.
    QTest::addRow("NUL bytes around the section") << QByteArray("\0\0\n[Calvane]\n\0x=1\nLeft=49\n", 26) << 49;
    QTest::addRow("10,000 digits") << "[Calvane]\nLeft=" + QByteArray(10000, '1') + "\n" << Default;
    // The line "=" has no name and the line "[" is no complete header. Neither ends [Calvane], so
    // the Left after them still belongs to it.
    QTest::addRow("garbage around") << QByteArray("\x01\x02=\xFF\n[Calvane]\n=\n[\nLeft=47\n") << 47;
    // clang-format on
}

void TestRegIniFile::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(int, left);
    writeFile(content);
    const TRegIniFile registry(Key);
    QCOMPARE(registry.ReadInteger(Section, "Left", Default), left);
}

void TestRegIniFile::writeCreatesSectionThenReplacesValue()
{
    TRegIniFile registry(Key);
    registry.WriteInteger(Section, "Decimal Number", 2);
    registry.WriteInteger(Section, "Left", -12);
    // The value has a line by now, so that line is changed where it stands: Decimal Number=10
    // stays ahead of Left, and no second line is added.
    registry.WriteInteger(Section, "Decimal Number", 10);
    QCOMPARE(readFile(), QByteArray("[Calvane]\nDecimal Number=10\nLeft=-12\n"));
    QCOMPARE(registry.ReadInteger(Section, "Decimal Number", Default), 10);
    // A second object opens the file anew, so -12 must come from the disk and not from what the
    // first object holds in memory.
    QCOMPARE(TRegIniFile(Key).ReadInteger(Section, "Left", Default), -12);
}

void TestRegIniFile::writeKeepsWhatItDoesNotKnow()
{
    writeFile("; my settings\n[Other]\nLeft=1\n\n[Calvane]\nTop=5\nColour=red\n\n[Later]\nx=y\n");
    TRegIniFile registry(Key);
    registry.WriteInteger(Section, "Top", 151);
    // Left has no line in [Calvane], and the one in [Other] must not be taken for it. The new line
    // goes behind Colour=red, the last line with text in the section, and before the empty line,
    // so the gap ahead of [Later] stays.
    registry.WriteInteger(Section, "Left", 482);
    QCOMPARE(readFile(), QByteArray("; my settings\n[Other]\nLeft=1\n\n[Calvane]\nTop=151\nColour=red\n"
                                    "Left=482\n\n[Later]\nx=y\n"));
}

void TestRegIniFile::writeKeepsLineEndsAndByteOrderMark()
{
    writeFile("\xEF\xBB\xBF[Calvane]\r\nTop=5\r\n");
    TRegIniFile registry(Key);
    registry.WriteInteger(Section, "Top", 6);
    // The added line has to take over the CR LF of the file; the write before it shows the same
    // for a line that is replaced.
    registry.WriteInteger(Section, "Center", 1);
    QCOMPARE(readFile(), QByteArray("\xEF\xBB\xBF[Calvane]\r\nTop=6\r\nCenter=1\r\n"));
}

void TestRegIniFile::writeKeepsWhatOthersWroteSinceOpening_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("atOpening");
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("value added") << QByteArray("[Calvane]\nTop=5\n") << QByteArray("[Calvane]\nTop=5\nLeft=300\n")
                                 << QByteArray("[Calvane]\nTop=6\nLeft=300\n");
    QTest::addRow("value changed") << QByteArray("[Calvane]\nTop=5\nLeft=300\n")
                                   << QByteArray("[Calvane]\nTop=5\nLeft=301\n")
                                   << QByteArray("[Calvane]\nTop=6\nLeft=301\n");
    // A value that was read at opening and deleted since must not come back: the write may not put
    // out the content it remembers from the opening.
    QTest::addRow("value removed") << QByteArray("[Calvane]\nTop=5\nLeft=300\n") << QByteArray("[Calvane]\nTop=5\n")
                                   << QByteArray("[Calvane]\nTop=6\n");
    QTest::addRow("section created in a new file") << QByteArray() << QByteArray("[Calvane]\nLeft=2\n")
                                                   << QByteArray("[Calvane]\nLeft=2\nTop=6\n");
    QTest::addRow("other section added") << QByteArray("[Calvane]\nTop=5\n")
                                         << QByteArray("[Calvane]\nTop=5\n[Other]\nx=1\n")
                                         << QByteArray("[Calvane]\nTop=6\n[Other]\nx=1\n");
    QTest::addRow("line ends and byte order mark changed")
        << QByteArray("[Calvane]\nTop=5\n") << QByteArray("\xEF\xBB\xBF[Calvane]\r\nTop=5\r\n")
        << QByteArray("\xEF\xBB\xBF[Calvane]\r\nTop=6\r\n");
    // clang-format on
}

void TestRegIniFile::writeKeepsWhatOthersWroteSinceOpening()
{
    QFETCH(QByteArray, atOpening);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QByteArray, expected);
    // Without content at opening no file is made here, so the constructor below creates the empty
    // one itself.
    if (!atOpening.isEmpty())
        writeFile(atOpening);
    TRegIniFile registry(Key);
    QVERIFY(registry.isOpen());
    // This stands for another program's write while the key is open. The write of Top that follows
    // has to start from this content: the expected text is `meanwhile` with only Top set to 6.
    writeFile(meanwhile);
    registry.WriteInteger(Section, "Top", 6);
    QCOMPARE(readFile(), expected);
}

void TestRegIniFile::twoOpenKeysKeepEachOthersValues()
{
    TRegIniFile first(Key);
    TRegIniFile second(Key);
    // Both keys were opened on the empty file, so neither has seen the other's values. If a write
    // put out only what its own object knew, Top=2 would wipe out Left=1.
    first.WriteInteger(Section, "Left", 1);
    second.WriteInteger(Section, "Top", 2);
    first.WriteInteger(Section, "Center", 3);
    // A new section is added at the end of the file, with no empty line before it.
    second.WriteInteger("Other", "Top", 4);
    QCOMPARE(readFile(), QByteArray("[Calvane]\nLeft=1\nTop=2\nCenter=3\n[Other]\nTop=4\n"));
}

void TestRegIniFile::blockedFolderReadsDefaultsAndFailsWrites()
{
    // A plain file where the folder must be: nothing can be created.
    QFile blocker(home->filePath("Software"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The constructor does not throw when the file cannot be made; isOpen() tells. Reads then give
    // the default, and only a write reports the failure.
    TRegIniFile registry(Key);
    QVERIFY(!registry.isOpen());
    QCOMPARE(registry.ReadInteger(Section, "Top", Default), Default);
    try {
        registry.WriteInteger(Section, "Decimal Number", 2);
        // Reached only if the write returned normally, as a RegistryError goes straight to the
        // handler below.
        QFAIL("the write did not fail");
    } catch (const settings::RegistryError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Failed to create key Calvane"));
    }
}

void TestRegIniFile::unwritableFileOrFolder_data()
{
    // clang-format off
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");

    // A file that cannot be replaced, and a folder where neither the lock
    // nor the new file can be made.
    QTest::addRow("read-only file") << false << true;
    QTest::addRow("read-only folder") << true << false;
    // clang-format on
}

void TestRegIniFile::unwritableFileOrFolder()
{
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    // As root it would write anyway: run as a user with no such rights.
    runUnprivileged(home->path(), [&] {
        const QByteArray content("[Calvane]\nTop=5\n");
        // The file has to be written while its folder still has full rights; the permissions are
        // taken away only afterwards.
        writeFile(content);
        const QString folder = home->filePath("Software");
        const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(
            QFile::setPermissions(filePath(), fileWritable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner));
        // The folder keeps its execute right in both rows, since without it the file inside could
        // not be reached at all and the read below would not give 5.
        QVERIFY(QFile::setPermissions(folder, folderWritable ? writable : QFile::ReadOwner | QFile::ExeOwner));
        // A failed check returns from the lambda early. The guard gives the folder its write right
        // back even then, because the temporary folder cannot be emptied without it.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, writable); });

        TRegIniFile registry(Key);
        QVERIFY(registry.isOpen());
        QCOMPARE(registry.ReadInteger(Section, "Top", Default), 5);
        // Unlike the function of the same name above, which it hides here, this one takes the
        // section too, as the message depends on whether the section exists.
        const auto failureOf = [&](const QString &section, const QString &name) {
            try {
                registry.WriteInteger(section, name, 6);
            } catch (const settings::RegistryError &error) {
                return QString::fromUtf8(error.what());
            }
            return QStringLiteral("<no failure>");
        };
        // [Calvane] is in the file, so the failure is reported for the value. [Other] would have
        // to be made first, so there it is reported for the key.
        QCOMPARE(failureOf(Section, "Top"), QStringLiteral("Failed to set data for 'Top'"));
        QCOMPARE(failureOf("Other", "Top"), QStringLiteral("Failed to create key Other"));
        QCOMPARE(readFile(), content);
        // The failed writes must not leave a lock file beside the settings either.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Brantwick.ini"});
    });
}

void TestRegIniFile::removeFromPlace() const
{
    // isDir() follows a link, so the link test comes with it: a link is removed itself, and what
    // it points to is left alone.
    if (const QFileInfo info(filePath()); info.isDir() && !info.isSymLink())
        QDir(filePath()).removeRecursively();
    else
        QFile::remove(filePath());
}

void TestRegIniFile::putInPlace(InPlace thing)
{
    QVERIFY(QDir().mkpath(home->filePath("Software")));
    // mkfifo(), link() and mkdir() fail when the name is taken, so the place is cleared first.
    removeFromPlace();
    const QByteArray path = QFile::encodeName(filePath());
    switch (thing) {
    case Fifo: QCOMPARE(::mkfifo(path.constData(), 0600), 0); break;
    case LinkToZeroDevice: QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath())); break;
    case Folder: QVERIFY(QDir().mkdir(filePath())); break;
    case OverTheBound: writeFile(fileOfSize(settings::MaxKeyFileSize + 1, "5")); break;
    }
}

bool TestRegIniFile::stillInPlace(InPlace thing) const
{
    const QByteArray path = QFile::encodeName(filePath());
    struct stat status {
    };
    // lstat() looks at the entry itself. It does not follow the link to /dev/zero, and unlike
    // opening the file it cannot block on a FIFO.
    if (::lstat(path.constData(), &status) != 0)
        return false;
    switch (thing) {
    case Fifo: return S_ISFIFO(status.st_mode);
    case LinkToZeroDevice: {
        struct stat device {
        };
        // Three things must hold: the entry is still a link, it still points to /dev/zero, and
        // that is still a character device. The last one would fail if a write had gone through
        // the link and replaced the device.
        return S_ISLNK(status.st_mode) && QFile::symLinkTarget(filePath()) == QStringLiteral("/dev/zero")
               && ::stat("/dev/zero", &device) == 0 && S_ISCHR(device.st_mode);
    }
    case Folder: return S_ISDIR(status.st_mode);
    // The whole content is compared, so a changed value or a cut file is noticed, not only a
    // missing one.
    case OverTheBound: return readFile() == fileOfSize(settings::MaxKeyFileSize + 1, "5");
    }
    return false;
}

void TestRegIniFile::noRegularFileInPlace_data()
{
    // clang-format off
    QTest::addColumn<int>("thing");

    // Reading a FIFO would wait for a writer for ever, /dev/zero would fill
    // memory; a file over the bound is not read either.
    QTest::addRow("FIFO") << int(Fifo);
    QTest::addRow("link to /dev/zero") << int(LinkToZeroDevice);
    QTest::addRow("folder") << int(Folder);
    QTest::addRow("file over the bound") << int(OverTheBound);
    // clang-format on
}

// Such a thing reads as an unreadable file does, and a write fails instead
// of replacing it (through the link: /dev/zero itself) with a regular file,
// whether it was there at opening or came in place of the file since.
void TestRegIniFile::noRegularFileInPlace()
{
    QFETCH(int, thing);
    const auto inPlace = static_cast<InPlace>(thing);
    putInPlace(inPlace);
    {
        // First case: the thing is there at opening. The key does not open, so the write fails for
        // the key and not for the value. The block ends this object before the place is changed.
        TRegIniFile registry(Key);
        QVERIFY(!registry.isOpen());
        QCOMPARE(registry.ReadInteger(Section, "Left", Default), Default);
        QCOMPARE(failureOf(registry, "Left", 6), QStringLiteral("Failed to create key Calvane"));
        QVERIFY(stillInPlace(inPlace));
    }

    removeFromPlace();
    writeFile("[Calvane]\nLeft=5\n");
    // Second case: the key opens on a regular file and reads 5, then the file is exchanged under
    // it. The write has to look at the place again instead of relying on what it found at opening,
    // and now fails for the value.
    TRegIniFile registry(Key);
    QCOMPARE(registry.ReadInteger(Section, "Left", Default), 5);
    putInPlace(inPlace);
    QCOMPARE(failureOf(registry, "Left", 6), QStringLiteral("Failed to set data for 'Left'"));
    QVERIFY(stillInPlace(inPlace));
    // QDir::System is needed because a FIFO or a link to a device is not listed as a plain file.
    // The one name expected also rules out a lock left behind.
    QCOMPARE(QDir(home->filePath("Software")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"Brantwick.ini"});
}

void TestRegIniFile::sizeBound_data()
{
    // clang-format off
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<char>("filler");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("failure");

    const qsizetype bound = settings::MaxKeyFileSize;
    // 48 and 49 have the same number of digits, so the file stays exactly at the bound and the
    // write is allowed.
    QTest::addRow("at the bound: read and written")
        << bound << ';' << 48 << 49 << QString();
    QTest::addRow("at the bound in empty lines: read and written")
        << bound << '\n' << 48 << 49 << QString();
    QTest::addRow("one byte over: defaults, not written")
        << bound + 1 << ';' << Default << 49 << QStringLiteral("Failed to create key Calvane");
    // 123456 has four digits more than 48, so the new file would have bound + 4 bytes. The key did
    // open, hence the failure for the value, whereas the row above fails for the key.
    QTest::addRow("a write that would pass the bound fails")
        << bound << ';' << 48 << 123456 << QStringLiteral("Failed to set data for 'Left'");
    // clang-format on
}

void TestRegIniFile::sizeBound()
{
    QFETCH(qsizetype, size);
    QFETCH(char, filler);
    QFETCH(int, left);
    QFETCH(int, written);
    QFETCH(QString, failure);
    const QByteArray content = fileOfSize(size, "48", filler);
    writeFile(content);
    TRegIniFile registry(Key);
    QCOMPARE(registry.ReadInteger(Section, "Left", Default), left);
    if (failure.isEmpty()) {
        registry.WriteInteger(Section, "Left", written);
        // Filler and value have the same lengths as before, so this also checks that the long
        // comment or the many empty lines come through the write unchanged.
        QCOMPARE(readFile(), fileOfSize(size, QByteArray::number(written), filler));
    } else {
        QCOMPARE(failureOf(registry, "Left", written), failure);
        // A refused write must leave the old bytes as they were.
        QCOMPARE(readFile(), content);
    }
}

void TestRegIniFile::homeFromPasswordDatabase_data()
{
    // clang-format off
    QTest::addColumn<bool>("homeSet");
    QTest::addColumn<QByteArray>("homeVariable");
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<bool>("fromDatabase");

    QTest::addRow("HOME set") << true << QByteArray("/srv/someone") << QByteArray() << false;
    QTest::addRow("HOME unset") << false << QByteArray() << QByteArray() << true;
    QTest::addRow("HOME empty") << true << QByteArray() << QByteArray() << true;
    // A relative XDG_CONFIG_HOME does not count, so the result is the same as if it were unset.
    QTest::addRow("HOME unset, XDG_CONFIG_HOME relative") << false << QByteArray() << QByteArray("conf") << true;
    // clang-format on
}

// Without HOME, the settings are the user's, at the home folder that the
// password database names, not at "/.config"; for root and for another user.
void TestRegIniFile::homeFromPasswordDatabase()
{
    QFETCH(bool, homeSet);
    QFETCH(QByteArray, homeVariable);
    QFETCH(QByteArray, configHome);
    QFETCH(bool, fromDatabase);
    // qgetenv() gives an empty array both for an unset and for an empty variable, so whether HOME
    // was set is kept separately. init() does not set HOME, so without the guard the changed value
    // would reach the tests that follow.
    const bool wasSet = qEnvironmentVariableIsSet("HOME");
    const QByteArray before = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("HOME", before);
        else
            qunsetenv("HOME");
    });
    // An empty HOME is a case of its own here and is really set to nothing. For XDG_CONFIG_HOME
    // below, an empty column means unset, which also takes away the value from init(); that value
    // would lead past the home folder.
    if (homeSet)
        qputenv("HOME", homeVariable);
    else
        qunsetenv("HOME");
    if (configHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);

    const auto check = [&] {
        // The user is looked up inside the lambda, so the second run asks for the user it runs as.
        // The entry belongs to the C library and must not be freed; a later lookup may overwrite
        // it.
        const struct passwd *entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        const QString folder = fromDatabase ? QFile::decodeName(entry->pw_dir) : QString::fromLocal8Bit(homeVariable);
        QCOMPARE(settings::keyFilePath(Key), folder + "/.config/Software/Brantwick.ini");
    };
    check();
    runUnprivileged(home->path(), check);
}

QTEST_GUILESS_MAIN(TestRegIniFile)
#include "tst_reginifile.moc"
