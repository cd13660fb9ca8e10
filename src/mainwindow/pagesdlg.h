#pragma once

#include <QList>
#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class TGroupBox;
class TJDUrlLabel;
class QToolButton;
class QWindow;
class TAboutBox;
class TCalendar;
class THelpForm;
class Tform_Message;
class TmxWebUpdate;
class TGroupButton;
class TPageControl;
class TPanel;
class TRadioGroup;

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
    explicit TPagesDlg(QWidget *parent = nullptr);

    // The program's other windows, created after this one.
    void setSecondaryWindows(TAboutBox *aboutBox, THelpForm *helpForm, Tform_Message *message);

    // Shows the photo window (the clickable word of the Weight page).
    void KnowClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFrame();
    void buildTopStrip(QWidget *client);
    void buildBanner(QWidget *client);
    void buildPages(QWidget *client);
    void buildConversionGroups();
    void buildMenu();
    void buildCalendar(QWidget *page);
    void buildUpdate();
    void buildReferencePanels();
    QPlainTextEdit *makeReferenceMemo(QWidget *parent, const char *name, const QRect &rect,
                                      const QStringList &lines, bool readOnly, bool tabStop,
                                      bool scrollBar);

    void FormCreate();
    void FormActivate();
    void PageControlChange();
    void MemoMouseDown1();

    bool MemoKeyPress(const QKeyEvent *event);
    void Memo1Change();
    void RadioGroupClick(TRadioGroup *sender);
    void RadioButtonMouseUp(TGroupButton *sender);
    void Focus(TRadioGroup *sender);
    void ConvertButtonClick();
    void Exit1Click();
    void DP2Click(QAction *sender);
    void CenteronScreenClick();
    void StayonTop1Click();

    void PrevMonthSpeedButtonClick();
    void NextMonthSpeedButtonClick();
    void PrevYearSpeedButtonClick();
    void NextYearSpeedButtonClick();
    void TodaysDateClick();
    void Calendar1Change();
    void RightGoto1Click();
    bool DateInputKeyPress(const QKeyEvent *event);
    void stepCalendar(void (TCalendar::*step)());
    void showWarning(const QString &text);

    void Help1Click();

    void Checkforupdates1Click();
    void mxWebUpdate1BeforeGetInfo();
    void mxWebUpdate1DownloadError();
    void mxWebUpdate1NoUpdateFound();
    void mxWebUpdate1UpdateAvailable(const QString &ActualVersion, const QString &NewVersion, bool &CanUpdate);
    void mxWebUpdate1GetClientFileName(QString &FileName);
    void mxWebUpdate1AfterDownload(const QString &FileName);
    void closeMessageWindow();
    void onFocusWindowChanged(QWindow *now);

    void loadSettings();
    void moveToScreenCentre();
    void setStayOnTop(bool on);

    QWidget *Panel2 = nullptr;
    QLineEdit *MemoInput = nullptr;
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

    // The groups in catalogue order, filled once while the window is created.
    QList<TRadioGroup *> ConversionGroups;

    TGroupBox *DidYouKnow1 = nullptr;
    TGroupBox *DidYouKnow2 = nullptr;
    TGroupBox *DidYouKnow3 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TGroupBox *DidYouKnow6 = nullptr;
    TGroupBox *DidYouKnow7 = nullptr;
    TGroupBox *GroupBox3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QPlainTextEdit *Memo3 = nullptr;
    QPlainTextEdit *Memo5 = nullptr;
    QPlainTextEdit *Memo6 = nullptr;
    QList<QWidget *> referenceTexts; // the memos' viewports, where presses land
    QLabel *Label8 = nullptr;
    TJDUrlLabel *JDUrlLabel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    TPanel *Panel6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label14 = nullptr;
    TPanel *Panel8 = nullptr;
    QLabel *Image3 = nullptr;
    TJDUrlLabel *JDUrlLabel2 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Label9 = nullptr;

    QToolButton *PreviousMonth = nullptr;
    TPanel *MonthYearPanel = nullptr;
    QToolButton *NextMonth = nullptr;
    TCalendar *Calendar1 = nullptr;
    QToolButton *PreviousYear = nullptr;
    QToolButton *TodaysDate = nullptr;
    QToolButton *NextYear = nullptr;
    QLabel *Label2 = nullptr;
    TPanel *WarningPanel = nullptr;
    QToolButton *RightGoto1 = nullptr;
    QLineEdit *DateInput = nullptr;
    // The selected conversion's factor, or a temperature formula's code.
    double Factor = 0.0;
    // Screen-centre placement, applied once at the first showing.
    bool centreAtFirstShowing = false;
    bool shownOnce = false;
    // Whether the focus, when it comes back, comes from a non-modal window
    // of the program; that runs the activation steps again.
    bool focusFromOwnNonModalWindow = false;
    QWindow *lastFocusWindow = nullptr;

    TmxWebUpdate *mxWebUpdate1 = nullptr;

    TAboutBox *AboutBox = nullptr;
    THelpForm *HelpForm = nullptr;
    Tform_Message *form_Message = nullptr;
    bool activatedOnce = false;
};
