// SPDX-License-Identifier: MIT
#pragma once

#include "calendar/calendarpage.h"
#include "mainwindow/referencepanels.h"
#include "settings/windowoptions.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QWindow;
class TAboutBox;
class TEdit;
class TGroupButton;
class THelpForm;
class Tform_Message;
class TPageControl;
class TPanel;
class TRadioGroup;
class UpdateCheck;
namespace controls {
class Announcer;
class WindowPlacement;
} // namespace controls

// The main window: the input and result boxes, the banner, the eight
// pages of conversions and reference material, and the menu bar.
//
// The result is recomputed only when the input box receives the focus;
// every trigger (typing, a click on an item, a page change, ...) ends by
// giving the input box the focus, bouncing it through the result box when
// the input box may already hold it.
class TPagesDlg : public QMainWindow
{
    Q_OBJECT
public:
    // `today` tells the calendar the current date (the clock when unset).
    explicit TPagesDlg(QWidget *parent = nullptr, CalendarPage::TodayFunction today = {});

    // The program's other windows, owned by this one and each made the
    // first time it is needed: the photo, help and message windows.
    TAboutBox *aboutBox();
    THelpForm *helpForm();
    Tform_Message *messageWindow();

    // Shows the photo window (the clickable word of the Weight page).
    void KnowClick();

    // The controls of a page not shown at start are made when the page is
    // first chosen, just before it shows. This makes those of every page
    // not yet built at once.
    void buildRemainingPages();
    bool allPagesBuilt() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFrame();
    void buildTopStrip(QWidget *client);
    void buildBanner(QWidget *client);
    void buildPages(QWidget *client);
    void buildPageContent(int index);
    void buildConversionGroups(conversion::Page page);
    void buildMenu();

    void FormCreate();
    void FormActivate();
    void PageControlChange();
    void MemoMouseDown1();

    void MemoKeyPress(char16_t &Key);
    void Memo1Change();
    void RadioGroupClick(TRadioGroup *sender);
    void RadioButtonMouseUp(TGroupButton *sender);
    void Focus(TRadioGroup *sender);
    void ConvertButtonClick();
    void bounceFocus();
    // Where the window opens when nothing else says where: on the primary screen.
    static QPoint designPosition();

    void loadSettings();
    void Exit1Click();
    void DP2Click(QAction *sender);
    void CenteronScreenClick();
    void StayonTop1Click();
    void setStayOnTop(bool on);

    void Help1Click();
    void Checkforupdates1Click();
    void takeFocusBack();
    void onFocusWindowChanged(QWindow *now);

    QWidget *Panel2 = nullptr;
    TEdit *MemoInput = nullptr;
    QLineEdit *MemoOutput = nullptr;
    TPanel *Panel3 = nullptr;
    QLabel *Image4 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label1 = nullptr;
    TPanel *Panel1 = nullptr;
    TPageControl *PageControl = nullptr;
    QList<QWidget *> TabSheets;

    QAction *Exit1 = nullptr;
    QMenu *Defaults1 = nullptr;
    QList<QAction *> DP; // DP0 ... DP10
    QAction *CenteronScreen = nullptr;
    QAction *StayonTop1 = nullptr;
    QAction *Checkforupdates1 = nullptr;
    QAction *Help1 = nullptr;

    // The groups in catalogue order; null until their page is built.
    QList<TRadioGroup *> ConversionGroups;
    CalendarPage::TodayFunction calendarToday;
    CalendarPage *calendarPage = nullptr;
    QList<bool> pageBuilt;
    // Where presses in the reference texts land (their viewports), and the
    // word that opens the photo window, once their pages are built.
    QList<QWidget *> referenceTexts;
    QLabel *photoWord = nullptr;
    UpdateCheck *updateCheck = nullptr;

    // The selected conversion's factor, or a temperature formula's code.
    double Factor = 0.0;
    // The options that persist between runs: DecimalNumber, CenterFlag and
    // StayOnTopFlag.
    settings::WindowOptions Options;
    // Where the window's frame goes at the first showing.
    controls::WindowPlacement *placement = nullptr;
    // Tells a screen reader each new result and the page chosen.
    controls::Announcer *announcer = nullptr;
    bool shownOnce = false;
    bool activatedOnce = false;
    // Whether the focus, when it comes back, comes from a non-modal window
    // of the program; that runs the activation steps again.
    bool focusFromOwnNonModalWindow = false;
    QWindow *lastFocusWindow = nullptr;

    TAboutBox *AboutBox = nullptr;
    THelpForm *HelpForm = nullptr;
};
