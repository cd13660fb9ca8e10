// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

class QLabel;
class QPlainTextEdit;
class QWidget;
class TGroupBox;
class TJDUrlLabel;
class TPanel;

// The "Did you know ?" panels, the two links and the About-the-author page,
// built on the main window's pages. The main window takes the presses in
// the reference texts and the click on the tenth word from here.
struct ReferencePanels {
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

    // Where presses in the reference texts built so far land (their viewports).
    QList<QWidget *> referenceTexts() const;
};

// Builds the panels of one of the eight pages (0 to 7) into `panels`; pages
// without panels get none. The Velocity page's text takes its place in that
// page's tab order between the upper and the lower conversion groups, which
// must exist already.
void buildReferencePanels(int pageIndex, QWidget *page, ReferencePanels &panels);
