#include "app/application.h"
#include "controls/tpagecontrol.h"
#include "controls/tradiogroup.h"
#include "conversion/catalogue.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

class TestPagesDlg : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void frameAndMenu();
    void groupsStandWhereTheCatalogueSays();
    void typing_data();
    void typing();
    void leadingZeroKeepsCaret();
    void clipboardShortcutsAreDiscardedButPasteWorks();
    void clickSelectsExclusivelyAcrossPages();
    void clickOnSelectedItemRecomputes();
    void keyboardSelectionRecomputesOnLeavingGroup();
    void pageChangeSendsFocusToInput();
    void overflowShowsErrorBoxAndKeepsResult();
    void temperatureFormulas();
    void hostilePaste_data();
    void hostilePaste();

private:
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    TPageControl *pages() const { return window->findChild<TPageControl *>("PageControl"); }
    TRadioGroup *group(const char *name) const { return window->findChild<TRadioGroup *>(name); }
    TGroupButton *item(const char *groupName, int index) const { return group(groupName)->buttons()[index]; }
    void showPage(int index);
    void clickItem(const char *groupName, int index);
    void paste(const QString &text);
    int selectedItemCount() const;
};

void TestPagesDlg::init()
{
    resetEnvironment();
    QGuiApplication::clipboard()->clear();
    QVERIFY(createWindow());
}

void TestPagesDlg::cleanup()
{
    tearDown();
}

void TestPagesDlg::showPage(int index)
{
    QTest::mouseClick(pages(), Qt::LeftButton, {}, pages()->tabRect(index).center());
    QCOMPARE(pages()->currentIndex(), index);
}

void TestPagesDlg::clickItem(const char *groupName, int index)
{
    QTest::mouseClick(item(groupName, index), Qt::LeftButton);
}

void TestPagesDlg::paste(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(input(), Qt::Key_Insert, Qt::ShiftModifier);
}

int TestPagesDlg::selectedItemCount() const
{
    int count = 0;
    for (auto *radioGroup : window->findChildren<TRadioGroup *>()) {
        for (auto *button : radioGroup->buttons())
            count += button->isChecked() ? 1 : 0;
    }
    return count;
}

void TestPagesDlg::startState()
{
    QCOMPARE(pages()->currentIndex(), 0);
    QVERIFY(input()->hasFocus());
    QCOMPARE(input()->text(), QString());
    QVERIFY(item("LengthI2M", 0)->isChecked());
    QCOMPARE(selectedItemCount(), 1);
    QCOMPARE(output()->text(), QStringLiteral(" 0"));
}

void TestPagesDlg::frameAndMenu()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Calvane v4.3"));
    QCOMPARE(window->centralWidget()->size(), QSize(542, 375));
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowSystemMenuHint));

    QStringList bar;
    for (QAction *action : window->menuBar()->actions())
        bar << action->text();
    QCOMPARE(bar, QStringList({"E&xit", "&Settings", "Check for updates", "&Help"}));

    QStringList captions;
    for (int i = 0; i < pages()->count(); ++i)
        captions << pages()->tabCaption(i);
    QCOMPARE(captions, QStringList({"&Length", "&Weight", "&Area", "&Volume", "V&elocity", "Te&mperatures && Dates",
                                    "&Pressures, Energy, Power && Fuel Consumption", "A&bout the Author"}));
    QVERIFY(pages()->rowCount() >= 2);
    // Every tab is whole and inside the control.
    for (int i = 0; i < pages()->count(); ++i)
        QVERIFY(pages()->rect().contains(pages()->tabRect(i)));
}

void TestPagesDlg::groupsStandWhereTheCatalogueSays()
{
    // The order in which the Tab key meets the groups.
    QList<TRadioGroup *> tabOrder;
    for (QWidget *widget = window->nextInFocusChain(); widget != window.get(); widget = widget->nextInFocusChain()) {
        auto *group = qobject_cast<TRadioGroup *>(widget->parentWidget());
        if (group && !tabOrder.contains(group))
            tabOrder << group;
    }
    QCOMPARE(tabOrder.size(), 22);

    for (const auto &design : conversion::conversionCatalogue()) {
        const QString name = QString::fromUtf8(design.name.data(), qsizetype(design.name.size()));
        TRadioGroup *placed = group(name.toLatin1().constData());
        QVERIFY2(placed, qPrintable(name));
        const auto &place = design.placement;
        QCOMPARE(placed->parentWidget()->objectName(), QStringLiteral("TabSheet%1").arg(place.page + 1));
        QCOMPARE(placed->geometry(), QRect(place.frame.left, place.frame.top, place.frame.width, place.frame.height));
        // Groups of the same page come in the order of their tab places.
        for (const auto &other : conversion::conversionCatalogue()) {
            if (other.placement.page != place.page || other.placement.tabOrder <= place.tabOrder)
                continue;
            TRadioGroup *later = group(QByteArray(other.name.data(), qsizetype(other.name.size())).constData());
            QVERIFY2(tabOrder.indexOf(placed) < tabOrder.indexOf(later), qPrintable(name));
        }
    }
}

void TestPagesDlg::typing_data()
{
    // clang-format off
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::addRow("zero into empty box is discarded") << "0" << 0 << "" << " 0";
    QTest::addRow("fraction") << ".5" << 2 << ".5" << "12.70";
    QTest::addRow("second point discarded") << "1..2." << 1 << "1.2" << "30.5";
    QTest::addRow("second minus discarded") << "-3-" << 0 << "-3" << "-76";
    QTest::addRow("minus after digits stays, converts the digits") << "5-" << 0 << "5-" << "127";
    QTest::addRow("letters, blanks and Enter discarded") << "a 1\rE2x" << 0 << "12" << "305";
    QTest::addRow("at most 15 characters") << "12345678901234567" << 0 << "123456789012345"
                                           << "3135802440913563";
    // clang-format on
}

void TestPagesDlg::typing()
{
    QFETCH(QString, keys);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, result);
    chooseDecimals(decimals);
    QTest::keyClicks(input(), keys);
    QCOMPARE(input()->text(), text);
    QCOMPARE(output()->text(), result);
    QVERIFY(input()->hasFocus());
}

void TestPagesDlg::leadingZeroKeepsCaret()
{
    QTest::keyClicks(input(), "5");
    QTest::keyClick(input(), Qt::Key_Home);
    QTest::keyClick(input(), '0');
    QCOMPARE(input()->text(), QStringLiteral("5"));
    QCOMPARE(input()->cursorPosition(), 0);

    // "50" with the 5 deleted leaves a lone "0"; a point typed after it
    // drops the zero and leaves the caret after the point.
    QTest::keyClick(input(), Qt::Key_End);
    QTest::keyClick(input(), '0');
    QTest::keyClick(input(), Qt::Key_Left);
    QTest::keyClick(input(), Qt::Key_Backspace);
    QCOMPARE(input()->text(), QStringLiteral("0"));
    QTest::keyClick(input(), Qt::Key_End);
    QTest::keyClick(input(), '.');
    QCOMPARE(input()->text(), QStringLiteral("."));
    QCOMPARE(input()->cursorPosition(), 1);

    // A pasted run of zeros is removed one by one.
    input()->clear();
    paste("0007");
    QCOMPARE(input()->text(), QStringLiteral("7"));
    QCOMPARE(output()->text(), QStringLiteral("178"));
}

void TestPagesDlg::clipboardShortcutsAreDiscardedButPasteWorks()
{
    QTest::keyClicks(input(), "12");
    QGuiApplication::clipboard()->setText("99");
    for (Qt::Key key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z})
        QTest::keyClick(input(), key, Qt::ControlModifier);
    QCOMPARE(input()->text(), QStringLiteral("12"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("99"));

    // Shift+Insert pastes unfiltered, within the 15-character limit.
    paste("e1-x");
    QCOMPARE(input()->text(), QStringLiteral("12e1-x"));
    QCOMPARE(output()->text(), QStringLiteral("305"));

    // So does the context menu's Paste.
    input()->clear();
    QGuiApplication::clipboard()->setText("1e2345678901234567");
    std::unique_ptr<QMenu> menu(input()->createStandardContextMenu());
    QAction *pasteAction = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith("&Paste"))
            pasteAction = action;
    }
    QVERIFY(pasteAction);
    pasteAction->trigger();
    QCOMPARE(input()->text(), QStringLiteral("1e2345678901234"));
    QCOMPARE(output()->text(), QStringLiteral("+Inf"));
}

void TestPagesDlg::clickSelectsExclusivelyAcrossPages()
{
    QTest::keyClicks(input(), "12");
    clickItem("LengthI2M", 2); // Feet to Meters
    QCOMPARE(output()->text(), QStringLiteral(" 4"));
    QVERIFY(input()->hasFocus());

    chooseDecimals(2);
    QCOMPARE(output()->text(), QStringLiteral("3.66"));
    // The input box keeps the focus across a page change: no recompute.
    output()->setText(QStringLiteral("not recomputed"));
    showPage(1);
    QCOMPARE(output()->text(), QStringLiteral("not recomputed"));
    clickItem("WeightOther", 1); // Stones to Pounds
    QCOMPARE(output()->text(), QStringLiteral("168.00"));
    QCOMPARE(group("LengthI2M")->itemIndex(), -1);
    QCOMPARE(selectedItemCount(), 1);

    // The selection survives page changes and keeps driving the result.
    showPage(0);
    showPage(1);
    QVERIFY(item("WeightOther", 1)->isChecked());
    QTest::keyClick(input(), Qt::Key_Backspace);
    QCOMPARE(output()->text(), QStringLiteral("14.00"));
}

void TestPagesDlg::clickOnSelectedItemRecomputes()
{
    QTest::keyClicks(input(), "3");
    QCOMPARE(output()->text(), QStringLiteral("76"));
    output()->setText(QStringLiteral("stale"));
    clickItem("LengthI2M", 0);
    QCOMPARE(output()->text(), QStringLiteral("76"));
    // A right-button release over an item also recomputes.
    output()->setText(QStringLiteral("stale"));
    QTest::mouseClick(item("LengthM2I", 3), Qt::RightButton);
    QCOMPARE(output()->text(), QStringLiteral("76"));
    QVERIFY(input()->hasFocus());
}

void TestPagesDlg::keyboardSelectionRecomputesOnLeavingGroup()
{
    QTest::keyClicks(input(), "2");
    QCOMPARE(output()->text(), QStringLiteral("51"));
    QTest::keyClick(input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item("LengthI2M", 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(item("LengthI2M", 1)->isChecked());
    QCOMPARE(output()->text(), QStringLiteral("51")); // not yet
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(input()->hasFocus());
    QCOMPARE(output()->text(), QStringLiteral(" 5"));
}

void TestPagesDlg::pageChangeSendsFocusToInput()
{
    QTest::keyClicks(input(), "10");
    QTest::mousePress(item("LengthM2I", 0), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), item("LengthM2I", 0));
    // Alt+W brings up the Weight page by its mnemonic.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(pages()->currentIndex(), 1);
    QVERIFY(input()->hasFocus());
    QCOMPARE(output()->text(), QStringLiteral("254"));
}

void TestPagesDlg::overflowShowsErrorBoxAndKeepsResult()
{
    QTest::keyClicks(input(), "7");
    QCOMPARE(output()->text(), QStringLiteral("178"));
    input()->selectAll();
    paste("1e308");
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].caption, QStringLiteral("Calvane v4.2"));
    QCOMPARE(messages[0].text, QStringLiteral("Floating point overflow."));
    QCOMPARE(messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(output()->text(), QStringLiteral("178"));
    // The program goes on.
    input()->selectAll();
    QTest::keyClicks(input(), "4");
    QCOMPARE(output()->text(), QStringLiteral("102"));
    QCOMPARE(messages.size(), 1);
}

void TestPagesDlg::temperatureFormulas()
{
    chooseDecimals(2);
    showPage(5);
    QTest::keyClicks(input(), "37");
    clickItem("Temperature", 1);
    QCOMPARE(output()->text(), QStringLiteral("98.60"));
    clickItem("Temperature", 0);
    QCOMPARE(output()->text(), QStringLiteral("2.78"));
}

void TestPagesDlg::hostilePaste_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // empty: the overflow box instead

    QString controls;
    for (char16_t c = 1; c <= 15; ++c)
        controls += QChar(c);
    QString arabicIndic, fullWidth;
    for (int i = 0; i < 15; ++i) {
        arabicIndic += QChar(char16_t(0x0661 + i % 9));
        fullWidth += QChar(char16_t(0xFF11 + i % 9));
    }
    QTest::addRow("control characters") << controls << " 0";
    QTest::addRow("Arabic-Indic digits") << arabicIndic << " 0";
    QTest::addRow("full-width digits") << fullWidth << " 0";
    QTest::addRow("lone surrogate") << QString(QChar(char16_t(0xD800))) + QString(14, QLatin1Char('7')) << " 0";
    QTest::addRow("digits after a lone surrogate") << QStringLiteral("12") + QChar(char16_t(0xDC00)) << "305";
    QTest::addRow("beyond a double") << "1e4932" << "";
    QTest::addRow("beyond the 64-bit format") << "1e4933" << "";
    QTest::addRow("tiny negative") << "-1e-5000" << "-0";
    QTest::addRow("point") << "." << " 0";
    QTest::addRow("minus") << "-" << " 0";
    QTest::addRow("plus") << "+" << " 0";
    QTest::addRow("exponent only") << "e5" << " 0";
    QTest::addRow("blanks") << QString(15, QLatin1Char(' ')) << " 0";
    // clang-format on
}

// Whatever is pasted, the window shows a result or the overflow box.
void TestPagesDlg::hostilePaste()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QTest::keyClicks(input(), "9");
    QCOMPARE(output()->text(), QStringLiteral("229"));
    input()->selectAll();
    paste(text);
    QVERIFY(input()->text().size() <= 15);
    if (result.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Floating point overflow."));
        QCOMPARE(output()->text(), QStringLiteral("229"));
    } else {
        QVERIFY(messages.isEmpty());
        QCOMPARE(output()->text(), result);
    }
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Calvane v4.2"));
    TestPagesDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagesdlg.moc"
