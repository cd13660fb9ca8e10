// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/appearance.h"
#include "controls/tpagecontrol.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"
#include "windows/downloadprogress.h"
#include "windows/form_message.h"
#include "windows/frm_showinfoupdate.h"
#include "windows/helpform.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

// Every caption of every window fits its control with the faces installed:
// the windows are laid out in pixels, so a wider face cuts texts off. Run
// with the fonts a package install brings (see CMakeLists.txt), and with
// another face, where it must find the cuts.
class TestTextsFit : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyCaptionFits();

private:
    QStringList cutTexts(const QWidget *shownWindow) const;
};

void TestTextsFit::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
}

void TestTextsFit::cleanup()
{
    tearDown();
}

// The texts in `shownWindow` wider than the control that shows them.
QStringList TestTextsFit::cutTexts(const QWidget *shownWindow) const
{
    QStringList cut;
    const auto check = [&](const QWidget *widget, const QString &text, int needed, int room) {
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" (%3): %4 px for %5")
                       .arg(QLatin1String(widget->metaObject()->className()), text, widget->objectName())
                       .arg(needed)
                       .arg(room);
    };
    for (const QWidget *widget : shownWindow->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (!label->text().isEmpty() && !label->wordWrap())
                check(label, label->text(), label->sizeHint().width(), label->width());
        } else if (qobject_cast<const QRadioButton *>(widget) || qobject_cast<const QCheckBox *>(widget)) {
            // The caption's room is what the style leaves beside the mark.
            const auto *button = static_cast<const QAbstractButton *>(widget);
            const QRect room = captionRoom(button);
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            check(button, text, button->fontMetrics().horizontalAdvance(text), room.width());
        } else if (const auto *push = qobject_cast<const QPushButton *>(widget)) {
            QString text = push->text();
            text.remove(QLatin1Char('&'));
            check(push, text, push->fontMetrics().horizontalAdvance(text), push->width() - 4);
        } else if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
            QString title = group->title();
            title.remove(QLatin1Char('&'));
            if (!title.isEmpty())
                check(group, title, group->fontMetrics().horizontalAdvance(title), group->width() - 8);
        }
    }
    return cut;
}

void TestTextsFit::everyCaptionFits()
{
    qInfo() << "faces:" << QFontInfo(controls::sansSerifFont(11)).family()
            << QFontInfo(controls::narrowSansSerifFont(11)).family();
    QStringList cut = cutTexts(window.get());
    // Each page is laid out once it is shown.
    auto *pages = window->findChild<TPageControl *>("PageControl");
    for (int page = 1; page < pages->count(); ++page) {
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(page).center());
        QCOMPARE(pages->currentIndex(), page);
        cut += cutTexts(pages->currentPage());
    }
    Tfrm_ShowInfoUpdate information(window.get());
    DownloadProgress progress(window.get());
    progress.start(QStringLiteral("Downloading the update's signature"));
    messageWindow->showMessage(QStringLiteral("Checking for an update"));
    for (QWidget *secondary :
         std::initializer_list<QWidget *>{aboutBox, helpForm, messageWindow, &information, &progress}) {
        secondary->show();
        QVERIFY(QTest::qWaitForWindowExposed(secondary));
        cut += cutTexts(secondary);
        secondary->hide();
    }
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

CALVANE_TEST_MAIN(TestTextsFit, TApplication)
#include "tst_textsfit.moc"
