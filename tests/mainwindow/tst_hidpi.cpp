// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"
#include "windows/helpform.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// On a screen scaled by two (this test runs with QT_SCALE_FACTOR=2), the
// window's drawn pictures and glyphs come in twice as many pixels, not
// enlarged ones.
class TestHiDpi : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void picturesAreDrawnForTheScreen_data();
    void picturesAreDrawnForTheScreen();
    void glyphsAreDrawnForTheScreen();
    void windowGrabHasTwiceThePixels();
};

void TestHiDpi::init()
{
    // Fails at once when the scale factor is not in force, since the pixel counts below would mean
    // nothing at another ratio.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    resetEnvironment();
    QVERIFY(createWindow());
}

void TestHiDpi::cleanup()
{
    tearDown();
}

void TestHiDpi::picturesAreDrawnForTheScreen_data()
{
    QTest::addColumn<QString>("name");
    // Sizes are in logical pixels. The test doubles them for the real pixel count, so the flag
    // must have 136 by 100.
    QTest::addColumn<QSize>("size");
    QTest::addRow("banner icon") << "Image4" << QSize(32, 32);
    QTest::addRow("mail icon") << "Image3" << QSize(32, 32);
    QTest::addRow("flag") << "Image2" << QSize(68, 50);
}

void TestHiDpi::picturesAreDrawnForTheScreen()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QPixmap picture = window->findChild<QLabel *>(name)->pixmap();
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    // size() counts real pixels, the next line logical ones. Both are needed: more pixels without
    // the ratio would show the picture at twice its size.
    QCOMPARE(picture.size(), size * 2);
    QCOMPARE(picture.deviceIndependentSize().toSize(), size);
}

void TestHiDpi::glyphsAreDrawnForTheScreen()
{
    const QIcon help = helpForm->findChild<QPushButton *>("OKButton")->icon();
    const QIcon photo = aboutBox->findChild<QToolButton *>("SpeedButton1")->icon();
    for (const QIcon &icon : {help, photo}) {
        // Asks for 16 logical pixels at ratio 2. QIcon does not enlarge a small pixmap to fit, so
        // an icon with only a 16-pixel picture fails the size check.
        const QPixmap glyph = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(glyph.size(), QSize(32, 32));
        QCOMPARE(glyph.devicePixelRatio(), 2.0);
    }
}

void TestHiDpi::windowGrabHasTwiceThePixels()
{
    // A grab has the screen's pixels, while window->size() is logical.
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.size(), window->size() * 2);
}

CALVANE_TEST_MAIN(TestHiDpi, TApplication)

#include "tst_hidpi.moc"
