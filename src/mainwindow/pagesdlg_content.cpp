// The "Did you know ?" panels, the links and the About-the-author page.
#include "mainwindow/pagesdlg.h"

#include "buildsettings.h"
#include "content/referencetexts.h"
#include "controls/appearance.h"
#include "controls/tgroupbox.h"
#include "controls/tjdurllabel.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "mainwindow/pictures.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Builds the reference panels on tab sheets 0, 1, 4, 5 and 7 of the dialog and keeps the widgets
// in members of TPagesDlg. The small factory functions here create one styled child each, and
// buildReferencePanels places them by fixed coordinates, then shifts or widens the few whose text
// can outgrow its space. The scrolling and plain texts go through makeReferenceMemo, which also
// puts the dialog's event filter on them and records their viewports in referenceTexts. The tab
// sheets and the two velocity radio groups must exist before buildReferencePanels runs.
const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// The box is a Qt child of the parent, which deletes it, and the rectangle is in the parent's
// coordinates. Labels and memos put inside set their own fonts, so the caption font set here does
// not reach them.
TGroupBox *makePanel(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *box = new TGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(box, Red);
    return box;
}

// The label keeps the given rectangle whatever its text measures, so callers whose text may run
// wider must move or resize it themselves.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &rect,
                  const QColor &color, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setFont(font);
    controls::setTextColor(label, color);
    return label;
}

// The address serves both as the target and as the visible text. Only a position is passed in,
// because the size follows from the text.
TJDUrlLabel *makeLink(QWidget *parent, const char *name, TJDUrlLabel::TURLType type, const QString &address,
                      const QPoint &at)
{
    auto *link = new TJDUrlLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->URLType = type;
    link->URL = address;
    link->setText(address);
    QFont tahoma = controls::sansSerifFont(11);
    // The family() call is evaluated before setFamily() replaces it, so the second choice in the
    // list is still the default sans-serif family.
    tahoma.setFamily(controls::firstInstalledFamily({QStringLiteral("Tahoma"), tahoma.family()}));
    link->setFont(tahoma);
    controls::setTextColor(link, Blue);
    link->setDetectMouse(true);
    link->move(at);
    // This comes after the text and the font are set, since the size is computed from both.
    link->adjustSize();
    return link;
}

// The atomic weights, their columns lined up in the memo's font. The widths
// are sums of cached letter widths: measuring each candidate line whole
// cost a noticeable part of the start-up.
QStringList atomicWeightsForMemo()
{
    // This must be the same font that makeReferenceMemo gives the memo, or the columns measured
    // here would not line up on screen.
    const QFontMetrics metrics(controls::narrowSansSerifFont(11));
    // The cache lives for this one call, and the lambda refers to it and to the metrics, so the
    // lambda must not be kept after the function returns.
    QHash<QChar, int> letterWidths;
    return content::atomicWeightsLines([&](const QString &text) {
        int width = 0;
        for (QChar c : text) {
            // A letter is measured the first time it occurs and looked up afterwards: "Boron" adds
            // five widths but measures only four letters, as the second "o" is found in the cache.
            auto known = letterWidths.constFind(c);
            if (known == letterWidths.constEnd())
                known = letterWidths.insert(c, metrics.horizontalAdvance(c));
            width += *known;
        }
        return width;
    });
}

} // namespace

// The memo is filled at once, so the caller passes finished lines. The three flags vary
// independently: a read-only text can still be a tab stop, as the atomic weights are.
QPlainTextEdit *TPagesDlg::makeReferenceMemo(QWidget *parent, const char *name, const QRect &rect,
                                             const QStringList &lines, bool readOnly, bool tabStop,
                                             bool scrollBar)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setGeometry(rect);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(controls::narrowSansSerifFont(11));
    memo->document()->setDocumentMargin(2);
    // The base colour is taken from the button colour, so the text area blends into its panel
    // instead of looking like an input field.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, Blue);
    memo->setPalette(palette);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setReadOnly(readOnly);
    // Without this, Tab in a text that is not read-only would insert a tab character instead of
    // moving on.
    memo->setTabChangesFocus(true);
    // A click never gives the text the focus (it goes to the input box);
    // the Tab key may, where the text is a tab stop.
    memo->setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    memo->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->viewport()->setCursor(Qt::ArrowCursor);
    // Mouse events of a scrolling text widget arrive at its viewport, not at the widget, so the
    // filter is installed there. The list below holds the same viewport, which is the object the
    // filter is given as the watched one.
    memo->viewport()->installEventFilter(this);
    referenceTexts.append(memo->viewport());
    return memo;
}

// Every call creates new widgets and appends to referenceTexts, so this is meant to run once for a
// dialog. Each rectangle is relative to the widget's direct parent, not to the page.
void TPagesDlg::buildReferencePanels()
{
    const QFont small = controls::sansSerifFont(11);

    // Length page.
    DidYouKnow1 = makePanel(TabSheets[0], "DidYouKnow1", QStringLiteral(" Did you Know ? "), {364, 0, 147, 201});
    // The flags at the end are read-only, tab stop and scroll bar, in that order. The memo must
    // fit its panel: here 11 + 125 = 136 stays within the panel's width of 147.
    Memo1 = makeReferenceMemo(DidYouKnow1, "Memo1", {11, 16, 125, 177}, content::romanNumeralsLines(), true,
                              false, true);
    Memo1->setAccessibleName(QStringLiteral("Roman numerals"));
    DidYouKnow2 = makePanel(TabSheets[0], "DidYouKnow2", QStringLiteral(" Did you Know ? "), {4, 205, 507, 36});
    Label8 = makeLabel(DidYouKnow2, "Label8",
                       QStringLiteral("You can find more of my programs and lots of interesting links at http://"),
                       {38, 15, 333, 13}, Blue, controls::narrowSansSerifFont(11));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setToolTip(QStringLiteral(" Please sign my guest book "));
    JDUrlLabel1 = makeLink(DidYouKnow2, "JDUrlLabel1", TJDUrlLabel::utCustom, QStringLiteral(CALVANE_WEB_SITE),
                           {373, 15});

    // Weight page.
    DidYouKnow3 = makePanel(TabSheets[1], "DidYouKnow3", QStringLiteral(" Did you know ? "), {322, 0, 189, 201});
    Memo2 = makeReferenceMemo(DidYouKnow3, "Memo2", {7, 16, 175, 177}, content::planetsGuideLines(), true,
                              false, true);
    Memo2->setAccessibleName(QStringLiteral("Guide to the planets"));
    GroupBox1 = makePanel(TabSheets[1], "GroupBox1", QStringLiteral(" Did you know ? "), {5, 205, 505, 36});
    // The sentence is split over three labels so that its tenth word, Know, is a widget of its
    // own.
    Label3 = makeLabel(GroupBox1, "Label3", QStringLiteral("By clicking the tenth word in this \"Did You"),
                       {13, 14, 202, 13}, Blue, small);
    Label5 = makeLabel(GroupBox1, "Label5", QStringLiteral("Know\""), {214, 14, 34, 13}, Blue, small);
    // A plain QLabel has no click signal, so the dialog watches this word through its event
    // filter.
    Label5->installEventFilter(this);
    Label4 = makeLabel(GroupBox1, "Label4", QStringLiteral("panel, you will see a photograph of me."),
                       {250, 14, 243, 17}, Blue, small);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three labels read as one sentence: where this font's words run
    // wider, each label moves on to keep a blank after the one before.
    const QFontMetrics sentence(small);
    const int blank = sentence.horizontalAdvance(QLatin1Char(' '));
    // The designed position is a minimum. If the first label's text measured 210 and a blank 3,
    // this label would go to 13 + 210 + 3 = 226; with a text of 195 the sum is 211 and it stays at
    // 214. The next label reads this one's new position, so the order of the two moves matters.
    Label5->move(std::max(214, Label3->x() + sentence.horizontalAdvance(Label3->text()) + blank), 14);
    Label4->move(std::max(250, Label5->x() + sentence.horizontalAdvance(Label5->text()) + blank), 14);

    // Velocity page: the text comes between the upper and the lower groups.
    DidYouKnow6 = makePanel(TabSheets[4], "DidYouKnow6", QStringLiteral(" Did You Know ? "), {5, 156, 506, 85});
    // Unlike the other reference texts, this one is not read-only and has no scroll bar. It is
    // also a tab stop, which is why its place in the tab order is set below.
    Memo3 = makeReferenceMemo(DidYouKnow6, "Memo3", {12, 14, 485, 67}, content::eniacLines(), false, true,
                              false);
    Memo3->setAccessibleName(QStringLiteral("The ENIAC computer"));
    // The groups are looked up by object name and used without a null check, so both must already
    // exist under these names and hold at least one button.
    const auto velocityTo = findChild<TRadioGroup *>(QStringLiteral("VelocityTo"))->buttons();
    const auto velocityOtherL = findChild<TRadioGroup *>(QStringLiteral("VelocityOtherL"))->buttons();
    // The two calls form a chain: the last upper button, then the text, then the first lower
    // button.
    setTabOrder(velocityTo.last(), Memo3);
    setTabOrder(Memo3, velocityOtherL.first());

    // Temperatures & Dates page.
    DidYouKnow7 = makePanel(TabSheets[5], "DidYouKnow7", QStringLiteral(" Did you know ? "), {8, 72, 185, 169});
    Memo5 = makeReferenceMemo(DidYouKnow7, "Memo5", {8, 16, 169, 145}, content::timesTablesLines(), true,
                              false, true);
    Memo5->setAccessibleName(QStringLiteral("Times tables"));

    // About the Author page.
    Panel6 = new TPanel(TabSheets[7]);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setGeometry(8, 8, 500, 233);
    Panel6->setBevelInner(TPanel::Bevel::Lowered);
    Panel6->setAccessibleName(QStringLiteral("About the author"));
    GroupBox3 = makePanel(Panel6, "GroupBox3", QStringLiteral("Did You Know? "), {16, 8, 243, 217});
    Label7 = makeLabel(GroupBox3, "Label7", QStringLiteral("International Atomic Weights"), {11, 14, 204, 20},
                       Blue, controls::sansSerifFont(16));
    QFont arial = controls::sansSerifFont(11);
    arial.setFamily(controls::firstInstalledFamily({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}));
    Label10 = makeLabel(GroupBox3, "Label10", QStringLiteral("Element :   Symbol : Atomic # : Atomic weight"),
                        {8, 35, 216, 14}, Red, arial);
    // The width only grows: a size hint of 231 gives 231 by 14, while a hint of 200 leaves it at
    // 216.
    Label10->resize(std::max(216, Label10->sizeHint().width()), 14); // the whole heading, as an auto-sized label
    // Both read-only and a tab stop, so the long table can be reached and scrolled from the
    // keyboard.
    Memo6 = makeReferenceMemo(GroupBox3, "Memo6", {8, 50, 226, 164}, atomicWeightsForMemo(), true, true, true);
    Memo6->setAccessibleName(QStringLiteral("Atomic weights"));

    Label14 = makeLabel(Panel6, "Label14",
                        QStringLiteral("Thank you for using Calvane. If you have any comments or ideas for it, "
                                       "I would be glad to hear from you: just click on the address below."),
                        {275, 15, 206, 79}, Black, controls::sansSerifFont(12));
    Label14->setAlignment(Qt::AlignCenter);
    // The text is far longer than the label's 206 pixels, so it depends on wrapping to be seen
    // whole.
    Label14->setWordWrap(true);

    Panel8 = new TPanel(Panel6);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setGeometry(292, 96, 173, 47);
    Panel8->setBevelInner(TPanel::Bevel::Lowered);
    Panel8->setBevelWidth(2);
    Panel8->setAccessibleName(QStringLiteral("Mail the author"));
    Image3 = new QLabel(Panel8);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(9, 7, 33, 33);
    Image3->setPixmap(mailIcon());
    Image3->setAccessibleName(QStringLiteral("Mail"));
    JDUrlLabel2 = makeLink(Panel8, "JDUrlLabel2", TJDUrlLabel::utMail, QStringLiteral(CALVANE_SUPPORT_MAIL),
                           {48, 16});

    Image2 = new QLabel(Panel6);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(unionFlag());
    // The size matches the 68 x 50 units in which the picture is drawn, so it is neither cut nor
    // padded.
    Image2->setGeometry(310, 165, 68, 50);
    Image2->setToolTip(QStringLiteral("Rule Britannia"));
    Image2->setAccessibleName(QStringLiteral("Union flag"));
    Label9 = makeLabel(Panel6, "Label9", QStringLiteral("Made in England"), {382, 168, 69, 40}, Red,
                       controls::sansSerifFont(16, true));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setWordWrap(true);
}
