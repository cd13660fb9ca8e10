// SPDX-License-Identifier: MIT
#include "windows/helpform.h"

#include "controls/appearance.h"
#include "controls/tmemo.h"
#include "controls/tpanel.h"
#include "controls/windowdecor.h"
#include "version.h"
#include "windows/checkglyph.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Each entry becomes one paragraph of the help text and an empty string a blank line. The
// constructor walks the whole array, so lines can be added or removed without changing a count.
const char *const HelpLines[] = {
    "",
    "Thank you for using this program.",
    "",
    "Operation of this program is simplicity in itself, just type in the figure",
    "in the top input box that you want to convert from then simply",
    "click on the radio button for the corresponding answer.",
    "",
    "You  have the option to change the decimal point from 0 to 10",
    "places. To do this, click on Settings, then select the decimal",
    "point you wish to set it to, it will be saved as default on exiting",
    "the program.",
    "",
    "You can also position the program anywhere on the screen or",
    "at the screen center by default. With the \"Display on Screen",
    "Center\" option ticked the program will start in the middle of the",
    "screen. If the option is not ticked, next time you start the",
    "program, it's position will be of the previous start.",
    "",
    "Finally you can have the Converter Stay on Top as default or",
    "not, again by ticking the option in Settings.",
    "",
    "New to this version is the option to check for updates from the",
    "Website automatically.",
};

} // namespace

THelpForm::THelpForm(QWidget *parent) : TModalForm(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Calvane Help"));
    // A title bar without system menu, close or minimise box; fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    controls::keepBorderIcons(this, controls::BorderIcons::MaximizeOnly);
    // The controls below have fixed coordinates and no layout, so they fit this size only: the
    // panel ends at 8 + 526 = 534, which leaves the same 8 pixels on the right as on the left.
    setFixedSize(542, 395);
    setFont(controls::sansSerifFont(11));

    OKButton = new QPushButton(checkGlyph(), QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(224, 358, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    Label1 = new QLabel(QLatin1String(version::MainWindowCaption), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Centred by its numbers: 185 pixels on the left, 171 wide, 186 left over of 542.
    Label1->setGeometry(185, 14, 171, 20);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(controls::sansSerifFont(16, true));
    controls::setTextColor(Label1, QColor(0, 0, 255));

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 48, 526, 297);

    // A child of the panel, so its geometry counts from the panel's corner and not the window's:
    // 12 + 502 = 514, 12 short of the panel's 526.
    Memo1 = new PlainTextInsertion<QTextEdit>(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Help"));
    Memo1->setGeometry(12, 12, 502, 269);
    Memo1->setAcceptRichText(false);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(controls::sansSerifFont(16));
    controls::setFixedColors(Memo1, QPalette::Text, QColor(255, 255, 255), QPalette::Base, QColor(0, 128, 0));
    // The text area sets its own I-beam cursor on the viewport, so the arrow has to be set there
    // and not on Memo1.
    Memo1->viewport()->setCursor(Qt::ArrowCursor);
    QStringList lines;
    for (const char *line : HelpLines)
        lines << QString::fromUtf8(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor all(Memo1->document());
    // The alignment is merged into the paragraphs that exist at this moment, so the text must be
    // set first. Merging changes the alignment alone and keeps the rest of each paragraph's
    // format.
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    // The centring is part of the text as shown, not an edit to undo.
    Memo1->document()->clearUndoRedoStacks();
    Memo1->document()->setModified(false);
    // Tab reaches the text and moves on from it; a click only sends the
    // focus back to OK.
    Memo1->setFocusPolicy(Qt::TabFocus);
    // Without this, Tab would type a tab character into the text and hold the focus there.
    Memo1->setTabChangesFocus(true);
    // Mouse events over the text go to the viewport; a filter on Memo1 itself would not see them.
    Memo1->viewport()->installEventFilter(this);

    setTabOrder(OKButton, Memo1);
    OKButton->setDefault(true);
}

// Returning true stops the event before the text handles it, so a press places no caret and a
// double click selects no word.
bool THelpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: Memo2MouseDown(); return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Nothing is selected by dragging over the text either.
            return true;
        // Other events, such as painting and the wheel, take the normal path, so the text can
        // still be scrolled.
        default: break;
        }
    }
    return TModalForm::eventFilter(watched, event);
}

// Every showing starts on OK, wherever the focus was when it last closed.
void THelpForm::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the focus is set last so that it ends on OK.
    TModalForm::showEvent(event);
    OKButton->setFocus();
}

void THelpForm::OKButtonClick()
{
    // Ends the dialog with the same result as Esc, so the caller of exec gets Rejected however the
    // help is closed.
    reject();
}

void THelpForm::Memo2MouseDown()
{
    OKButton->setFocus();
}
