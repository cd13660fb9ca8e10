// SPDX-License-Identifier: MIT
#include "windows/jpegdecoder.h"

#include <QFile>
#include <QTest>

// Checks decodeJpeg() against one real photograph and against damaged copies of it. The pixel test
// uses the bytes that initTestCase() loads into photo, while the damaged rows are cut and altered
// from a copy read separately. Each row must give a null image, so a partly decoded picture counts
// as a failure too.
class TestJpegDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesThePhotograph();
    void damagedDataGivesNoImage_data();
    void damagedDataGivesNoImage();

private:
    QByteArray photo;
};

void TestJpegDecoder::initTestCase()
{
    QFile file(QStringLiteral(CALVANE_PHOTO));
    QVERIFY(file.open(QIODevice::ReadOnly));
    photo = file.readAll();
    QVERIFY(photo.startsWith("\xFF\xD8\xFF\xE0\x00\x10JFIF"));
}

void TestJpegDecoder::decodesThePhotograph()
{
    const QImage image = decodeJpeg(photo);
    QCOMPARE(image.size(), QSize(320, 288));
    // Blue sky at the top, the yellow sun, the river at the bottom.
    const QColor sky = image.pixelColor(10, 5);
    // Colours are compared by margins, not exact values, since JPEG is lossy.
    QVERIFY(sky.blue() > sky.red() + 60);
    const QColor sun = image.pixelColor(262, 52);
    QVERIFY(sun.red() > 200 && sun.green() > 180 && sun.blue() < 170);
    const QColor river = image.pixelColor(160, 280);
    QVERIFY(river.blue() > river.red() + 80);
}

void TestJpegDecoder::damagedDataGivesNoImage_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("data");

    QFile file(QStringLiteral(CALVANE_PHOTO));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("garbage") << QByteArray(5000, '\x5a');
    QTest::addRow("only the start marker") << whole.left(2);
    QTest::addRow("headers only") << whole.left(600);
    QTest::addRow("truncated halfway") << whole.left(whole.size() / 2);
    QByteArray huge = whole;
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    // These are the high bytes of the two sizes in the frame header. The height 288 is 0x0120 and
    // becomes 0xFF20, 65312; the width 320 is 0x0140 and becomes 0xFF40, 65344.
    huge[frame + 5] = '\xFF'; // height 65,xxx
    huge[frame + 7] = '\xFF'; // width 65,xxx
    QTest::addRow("header claims a huge picture") << huge;
    QByteArray scrambled = whole;
    // The first 700 bytes and the last two stay as they were.
    for (qsizetype i = 700; i < scrambled.size() - 2; i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    QTest::addRow("scrambled scan data") << scrambled;
    // clang-format on
}

void TestJpegDecoder::damagedDataGivesNoImage()
{
    QFETCH(QByteArray, data);
    QVERIFY(decodeJpeg(data).isNull());
}

QTEST_APPLESS_MAIN(TestJpegDecoder)
#include "tst_jpegdecoder.moc"
