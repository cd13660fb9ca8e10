// SPDX-License-Identifier: MIT
#include "controls/placement.h"

#include <QTest>

#include <cmath>
#include <limits>

// Where the main window's frame opens at the first start: kept where all of
// it lies within the screen's free area, moved in where it would not, and
// at the area's top-left where it cannot fit. Every size is in the window's
// logical pixels, as Qt has them: a 1366 x 768 screen scaled by 1.5 is 911
// x 512 of them, the window's frame about 544 x 420 at any scale.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void fittedPosition_data();
    void fittedPosition();
    void fittedFrameInDevicePixels_data();
    void fittedFrameInDevicePixels();
    void centredFramePosition_data();
    void centredFramePosition();
    void centredTooLargeStaysOnTheCorner_data();
    void centredTooLargeStaysOnTheCorner();
};

void TestPlacement::fittedPosition_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("expected");

    const QPoint design(482, 151);
    const QSize frame(544, 420);
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    // clang-format off
    QTest::addRow("1280x800 at 1: kept") << QRect(0, 0, 1280, 800) << frame << design << design;
    QTest::addRow("1920x1080 at 1.25: kept") << QRect(0, 0, 1536, 864) << frame << design << design;
    QTest::addRow("right and bottom edges just reached: kept")
        << QRect(0, 0, 1026, 571) << frame << design << design;
    QTest::addRow("one past the right edge") << QRect(0, 0, 1025, 571) << frame << design << QPoint(481, 151);
    QTest::addRow("one past the bottom edge") << QRect(0, 0, 1026, 570) << frame << design << QPoint(482, 150);
    QTest::addRow("1366x768 at 1.5") << QRect(0, 0, 911, 512) << frame << design << QPoint(367, 92);
    QTest::addRow("1366x768 at 1.5, a panel at the bottom")
        << QRect(0, 0, 911, 486) << frame << design << QPoint(367, 66);
    QTest::addRow("1280x800 at 1.5") << QRect(0, 0, 853, 533) << frame << design << QPoint(309, 113);
    QTest::addRow("1920x1080 at 2, a panel at the top")
        << QRect(0, 27, 960, 513) << frame << design << QPoint(416, 120);
    QTest::addRow("800x600 at 1") << QRect(0, 0, 800, 600) << QSize(546, 421) << design << QPoint(254, 151);
    QTest::addRow("800x600 at 1, a panel on the left wider than the room")
        << QRect(300, 0, 500, 600) << QSize(546, 421) << design << QPoint(300, 151);
    QTest::addRow("800x600 at 1, a panel on the left")
        << QRect(48, 0, 752, 600) << QSize(546, 421) << design << QPoint(254, 151);
    QTest::addRow("left of and above the area: moved in")
        << QRect(100, 50, 800, 600) << frame << QPoint(20, 10) << QPoint(100, 50);
    QTest::addRow("a primary screen right of another")
        << QRect(1280, 0, 800, 600) << QSize(546, 421) << QPoint(1762, 151) << QPoint(1534, 151);
    QTest::addRow("a primary screen left of and above the origin")
        << QRect(-1024, -768, 1024, 768) << frame << design << QPoint(-544, -420);
    QTest::addRow("too wide: at the left edge, top kept")
        << QRect(0, 0, 500, 600) << frame << design << QPoint(0, 151);
    QTest::addRow("too tall: at the top edge, left kept")
        << QRect(0, 0, 1280, 400) << frame << design << QPoint(482, 0);
    QTest::addRow("800x600 at 2: too large, at the top-left")
        << QRect(0, 0, 400, 300) << frame << design << QPoint(0, 0);
    QTest::addRow("too large on an offset area")
        << QRect(-300, 40, 400, 300) << frame << design << QPoint(-300, 40);
    QTest::addRow("extreme position") << QRect(0, 0, 800, 600) << frame << QPoint(Max, Min) << QPoint(256, 0);
    QTest::addRow("extreme position, other way") << QRect(0, 0, 800, 600) << frame << QPoint(Min, Max)
                                                 << QPoint(0, 180);
    QTest::addRow("area at the end of the range")
        << QRect(Max - 999, Max - 999, 999, 999) << frame << design << QPoint(Max - 999, Max - 999);
    QTest::addRow("empty frame") << QRect(0, 0, 800, 600) << QSize(0, 0) << QPoint(900, 700) << QPoint(800, 600);
    // clang-format on
}

void TestPlacement::fittedPosition()
{
    QFETCH(QRect, available);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QFETCH(QPoint, expected);
    const QPoint placed = controls::fittedPosition(position, outer, available);
    QCOMPARE(placed, expected);
    // Wherever it fits, all of the frame lies in the area; else its corner.
    if (outer.width() <= available.width() && outer.height() <= available.height())
        QVERIFY(available.contains(QRect(placed, outer.isEmpty() ? QSize(1, 1) : outer)) || outer.isEmpty());
    else
        QVERIFY(available.contains(placed));
}

void TestPlacement::fittedFrameInDevicePixels_data()
{
    QTest::addColumn<QSize>("screenDevice");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QMargins>("frame"); // device pixels

    // clang-format off
    QTest::addRow("1366x768 at 1.5, Openbox-like") << QSize(1366, 768) << 1.5 << QMargins(1, 25, 0, 5);
    QTest::addRow("1366x768 at 1.5, KWin-like") << QSize(1366, 768) << 1.5 << QMargins(2, 37, 2, 2);
    QTest::addRow("1366x768 at 1.25") << QSize(1366, 768) << 1.25 << QMargins(1, 25, 1, 5);
    QTest::addRow("1280x800 at 1.5") << QSize(1280, 800) << 1.5 << QMargins(3, 29, 4, 7);
    QTest::addRow("1281x801 at 1.5, no frame") << QSize(1281, 801) << 1.5 << QMargins();
    QTest::addRow("1920x1080 at 2") << QSize(1920, 1080) << 2.0 << QMargins(1, 25, 1, 5);
    QTest::addRow("1366x768 at 1.75") << QSize(1366, 768) << 1.75 << QMargins(1, 25, 1, 5);
    QTest::addRow("800x600 at 1") << QSize(800, 600) << 1.0 << QMargins(1, 25, 1, 5);
    QTest::addRow("1920x1080 at 1.25") << QSize(1920, 1080) << 1.25 << QMargins(1, 25, 1, 5);
    QTest::addRow("2560x1440 at 1.5") << QSize(2560, 1440) << 1.5 << QMargins(1, 25, 1, 5);
    // clang-format on
}

// Counted in device pixels, as Qt and the window manager then put it, the
// whole frame lies on the screen. Along each direction where the design
// position leaves room, the frame stays there; where it does not, it is
// moved in until its far edge nearly meets the screen's.
void TestPlacement::fittedFrameInDevicePixels()
{
    QFETCH(QSize, screenDevice);
    QFETCH(double, ratio);
    QFETCH(QMargins, frame);
    const QSize inner(542, 396);
    const QPoint design(482, 151);
    // Qt's logical screen: its size divided by the ratio and rounded.
    const QRect screen(QPoint(0, 0), (QSizeF(screenDevice) / ratio).toSize());
    const auto up = [ratio](int side) { return int(std::ceil(side / ratio)); };
    const auto device = [ratio](int logical) { return int(std::lround(logical * ratio)); };
    const auto frameOnScreen = [&](QPoint at) {
        const QPoint innerAt = at + QPoint(up(frame.left()), up(frame.top()));
        return QRect(QPoint(device(innerAt.x()) - frame.left(), device(innerAt.y()) - frame.top()),
                     QSize(device(inner.width()), device(inner.height())).grownBy(frame));
    };
    const QPoint placed = controls::fittedFramePosition(design, inner, frame, screen, QPoint(0, 0), ratio);
    const QRect placedFrame = frameOnScreen(placed);
    const QRect designFrame = frameOnScreen(design);
    QVERIFY2(QRect(QPoint(0, 0), screenDevice).contains(placedFrame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                                     .arg(placedFrame.x())
                                                                                     .arg(placedFrame.y())
                                                                                     .arg(placedFrame.width())
                                                                                     .arg(placedFrame.height())));
    if (designFrame.right() < screenDevice.width())
        QCOMPARE(placed.x(), design.x());
    else
        QVERIFY(screenDevice.width() - (placedFrame.right() + 1) <= 2 * ratio);
    if (designFrame.bottom() < screenDevice.height())
        QCOMPARE(placed.y(), design.y());
    else
        QVERIFY(screenDevice.height() - (placedFrame.bottom() + 1) <= 2 * ratio);
}

void TestPlacement::centredFramePosition_data()
{
    QTest::addColumn<QSize>("screenDevice");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QMargins>("frame"); // device pixels, as the window manager states them

    const QSize window(542, 396);
    // clang-format off
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QByteArray at = QByteArray::number(ratio);
        QTest::addRow("1366x768 at %s, Openbox-like", at.constData())
            << QSize(1366, 768) << ratio << window << QMargins(1, 25, 1, 5);
        QTest::addRow("1920x1080 at %s, KWin-like", at.constData())
            << QSize(1920, 1080) << ratio << window << QMargins(2, 37, 2, 2);
        QTest::addRow("1280x800 at %s, odd sides", at.constData())
            << QSize(1280, 800) << ratio << window << QMargins(3, 29, 4, 7);
        QTest::addRow("1281x801 at %s, no frame", at.constData())
            << QSize(1281, 801) << ratio << QSize(541, 395) << QMargins(0, 0, 0, 0);
        QTest::addRow("800x600 at %s, a wide frame", at.constData())
            << QSize(800, 600) << ratio << QSize(300, 200) << QMargins(13, 40, 13, 11);
    }
    // clang-format on
}

// The frame's gaps on the screen, in device pixels as Qt and the window
// manager then have them, are each within one device pixel of half the
// free room (none where the frame is taller or wider than the screen), and
// never negative.
void TestPlacement::centredFramePosition()
{
    QFETCH(QSize, screenDevice);
    QFETCH(double, ratio);
    QFETCH(QSize, inner);
    QFETCH(QMargins, frame);
    // Qt's logical screen: its size divided by the ratio and rounded.
    const QRect screen(QPoint(0, 0), (QSizeF(screenDevice) / ratio).toSize());
    const QPoint placed = controls::centredFramePosition(screen, inner, frame, ratio);
    // The inner window goes inside the frame's sides rounded up to logical
    // pixels; Qt puts it at its logical place times the ratio, rounded.
    const auto up = [ratio](int side) { return int(std::ceil(side / ratio)); };
    const QPoint innerAt = placed + QPoint(up(frame.left()), up(frame.top()));
    const QPoint frameDevice = QPoint(int(std::lround(innerAt.x() * ratio)), int(std::lround(innerAt.y() * ratio)))
                               - QPoint(frame.left(), frame.top());
    const QSize outerDevice = QSize(int(std::lround(inner.width() * ratio)), int(std::lround(inner.height() * ratio)))
                                  .grownBy(frame);
    const double halfWidth = std::max(0.0, (screenDevice.width() - outerDevice.width()) / 2.0);
    const double halfHeight = std::max(0.0, (screenDevice.height() - outerDevice.height()) / 2.0);
    QVERIFY(frameDevice.x() >= 0 && frameDevice.y() >= 0);
    QVERIFY2(std::abs(frameDevice.x() - halfWidth) <= 1,
             qPrintable(QStringLiteral("left gap %1, half the room %2").arg(frameDevice.x()).arg(halfWidth)));
    QVERIFY2(std::abs(frameDevice.y() - halfHeight) <= 1,
             qPrintable(QStringLiteral("top gap %1, half the room %2").arg(frameDevice.y()).arg(halfHeight)));
    if (ratio == 1.0) {
        // Unscaled: half the free room, truncated.
        QCOMPARE(placed, QPoint(int(halfWidth), int(halfHeight)));
    }
}

void TestPlacement::centredTooLargeStaysOnTheCorner_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addRow("1") << 1.0;
    QTest::addRow("1.25") << 1.25;
    QTest::addRow("1.5") << 1.5;
    QTest::addRow("2") << 2.0;
}

// A frame larger than the screen has its top-left corner on the screen's.
void TestPlacement::centredTooLargeStaysOnTheCorner()
{
    QFETCH(double, ratio);
    const QRect screen(-400, 30, 300, 200);
    const QMargins frame(1, 26, 1, 5);
    const QPoint placed = controls::centredFramePosition(screen, QSize(542, 396), frame, ratio);
    QCOMPARE(placed, screen.topLeft());
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
