// SPDX-License-Identifier: MIT
#include "mainwindow/referencepanels.h"

#include "buildsettings.h"
#include "content/referencetexts.h"
#include "controls/appearance.h"
#include "controls/firstshow.h"
#include "controls/tgroupbox.h"
#include "controls/tjdurllabel.h"
#include "controls/tmemo.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "mainwindow/pictures.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Builds the decorative and reference widgets of a page: titled panels holding long texts, labels,
// links and small pictures. buildReferencePanels picks a builder by page; the builders place
// widgets at fixed pixel positions through the make... helpers, then shift the few whose position
// depends on how wide a font runs. Each widget gets a parent on the page, which owns and deletes
// it, so the returned PagePanels holds plain pointers that are valid only as long as the page. The
// memo texts are not produced here and now: makeReferenceMemo stores a function that runs at the
// memo's first showing, so whatever that function captures must live until then.
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// The bold font and red colour are set on the box, and Qt passes a parent's font and palette on to
// its children. That is why labels, links and memos placed inside set a font and colour of their
// own.
TGroupBox *makePanel(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *box = new TGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(box, Red);
    return box;
}

// The rectangle is kept whatever the text measures. Where a neighbour must follow the text rather
// than the rectangle, the caller measures the text with QFontMetrics.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &rect, const QColor &color,
                  const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setFont(font);
    controls::setTextColor(label, color);
    return label;
}

// The address serves as both target and visible text. Unlike makeLabel this takes only a position,
// because the size comes from the text.
TJDUrlLabel *makeLink(QWidget *parent, const char *name, TJDUrlLabel::TURLType type, const QString &address,
                      const QPoint &at)
{
    auto *link = new TJDUrlLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->URLType = type;
    link->URL = address;
    link->setText(address);
    QFont tahoma = controls::sansSerifFont(11);
    // Tahoma is asked for first, with the family sansSerifFont gave as the second candidate.
    tahoma.setFamily(controls::firstInstalledFamily({QStringLiteral("Tahoma"), tahoma.family()}));
    link->setFont(tahoma);
    controls::setTextColor(link, Blue);
    link->setDetectMouse(true);
    link->move(at);
    // Has to come after the text and the font are set, since both decide the size.
    // buildLengthPanels reads the resulting width to keep the link inside its panel.
    link->adjustSize();
    return link;
}

// The lines of a reference text that does not depend on its memo.
std::function<QStringList(const QPlainTextEdit *)> fixedText(QStringList (*lines)())
{
    // The function pointer is captured by value, so the wrapper can be called long after fixedText
    // has returned.
    return [lines](const QPlainTextEdit *) { return lines(); };
}

// Filled by position in braces, with three bools side by side: read-only, tab stop, scroll bar.
// Swapping two of them still compiles, so check the order when adding a memo. For example, Memo3's
// "false, true, false" means editable, reachable by Tab and without a scroll bar.
struct MemoDesign {
    const char *name;
    QRect rect;
    bool readOnly;
    bool tabStop;
    bool scrollBar;
    const char *accessibleName;
};

// A reference text: borderless, on the button face, blue; a click never
// gives it the focus (the main window sends that to the input box), the
// Tab key may where it is a tab stop. Its lines are made and laid out when
// it is first shown: most stand on pages not seen at start.
QPlainTextEdit *makeReferenceMemo(QWidget *parent, const MemoDesign &design,
                                  std::function<QStringList(const QPlainTextEdit *memo)> lines)
{
    auto *memo = new TMemo(parent);
    memo->setObjectName(QLatin1String(design.name));
    memo->setGeometry(design.rect);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(controls::narrowSansSerifFont(11));
    // headingColumns reads this margin back to find where the text starts, so changing it moves
    // the atomic weight columns along with it.
    memo->document()->setDocumentMargin(2);
    controls::setFaceBackground(memo);
    controls::setTextColor(memo, Blue, {QPalette::Text});
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The function is moved into the callback because the parameter is gone by the first showing.
    // Read-only mode, set below, stops only the user's editing, so setPlainText still works then.
    // Joining with a newline makes each list entry a line of its own.
    controls::whenFirstShown(memo, [memo, lines = std::move(lines)] {
        memo->setPlainText(lines(memo).join(QLatin1Char('\n')));
    });
    memo->setReadOnly(design.readOnly);
    // In a memo that is not read-only, such as Memo3, the Tab key would otherwise insert a tab
    // character instead of moving on.
    memo->setTabChangesFocus(true);
    memo->setFocusPolicy(design.tabStop ? Qt::TabFocus : Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    // Nothing is dropped into it either: a press there only moves the focus.
    memo->setAcceptDrops(false);
    memo->setVerticalScrollBarPolicy(design.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set on the viewport, the child widget that covers the text area and would otherwise show the
    // text cursor.
    memo->viewport()->setCursor(Qt::ArrowCursor);
    memo->setAccessibleName(QLatin1String(design.accessibleName));
    return memo;
}

// Where the heading's words "Symbol", "Atomic #" and "Atomic weight" stand,
// measured from where the memo's text starts.
content::AtomicColumns headingColumns(const QLabel *heading, const QPlainTextEdit *memo)
{
    const QString text = heading->text();
    const QFontMetrics metrics(heading->font());
    // Both x() values are relative to the parent, so heading and memo must be children of the same
    // widget. With the memo at 8, no frame and a margin of 2, the text starts at 10; a word 60
    // pixels into a heading that also stands at 8 then gives 8 + 60 - 10 = 58.
    const int textStart = memo->x() + memo->frameWidth() + int(memo->document()->documentMargin());
    const auto under = [&](const QString &word) {
        // Measures the heading up to the word's first occurrence. The words must match the
        // heading's text exactly: for one that is absent, indexOf gives -1, left(-1) returns the
        // whole text, and the column would land at the heading's end. "Atomic" alone would find
        // "Atomic #" both times, hence the longer phrases.
        return heading->x() + heading->contentsRect().left() + metrics.horizontalAdvance(text.left(text.indexOf(word)))
               - textStart;
    };
    return {under(QStringLiteral("Symbol")), under(QStringLiteral("Atomic #")), under(QStringLiteral("Atomic weight"))};
}

// The atomic weights, their columns lined up under the heading's words in
// the memo's font. The widths are sums of cached letter widths: measuring
// each candidate line whole cost a noticeable part of the start-up.
QStringList atomicWeightsForMemo(content::AtomicColumns columns)
{
    // Fractional advances, as the memo lays its text out; rounding each
    // letter would drift by pixels over a line.
    const QFontMetricsF metrics(controls::narrowSansSerifFont(11));
    // Lives for one call and is filled by the lambda through a reference, so each distinct letter
    // is measured once however many lines are tried.
    QHash<QChar, qreal> letterWidths;
    return content::atomicWeightsLines(
        [&](const QString &text) {
            qreal width = 0;
            for (QChar c : text) {
                auto known = letterWidths.constFind(c);
                if (known == letterWidths.constEnd())
                    known = letterWidths.insert(c, metrics.horizontalAdvance(c));
                width += *known;
            }
            // Rounded once, after summing: three letters of 5.4 give 16.2 and so 16, while
            // rounding each first would give 15. Kerning between letters is not counted.
            return qRound(width);
        },
        columns);
}

PagePanels buildLengthPanels(QWidget *page)
{
    auto *DidYouKnow1 = makePanel(page, "DidYouKnow1", QStringLiteral(" Did you Know ? "), {364, 0, 147, 201});
    auto *Memo1 = makeReferenceMemo(DidYouKnow1, {"Memo1", {11, 16, 125, 177}, true, false, true, "Roman numerals"},
                                    fixedText(content::romanNumeralsLines));
    auto *DidYouKnow2 = makePanel(page, "DidYouKnow2", QStringLiteral(" Did you Know ? "), {4, 205, 507, 36});
    auto *Label8 = makeLabel(DidYouKnow2, "Label8",
                             QStringLiteral(
                                 "You can find more of my programs and lots of interesting links at http://"),
                             {38, 15, 333, 13}, Blue, controls::narrowSansSerifFont(11));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setToolTip(QStringLiteral(" Please sign my guest book "));
    auto *JDUrlLabel1 = makeLink(DidYouKnow2, "JDUrlLabel1", TJDUrlLabel::utCustom, QStringLiteral(CALVANE_WEB_SITE),
                                 {373, 15});
    // The link completes the address that the centred sentence begins
    // ("... at http://"): it starts where the sentence ends in this font,
    // and stays inside the panel's frame.
    const int sentenceWidth = QFontMetrics(Label8->font()).horizontalAdvance(Label8->text());
    // Centring leaves half the spare width on each side. With the label at 38 and 333 wide, a
    // sentence of 301 has 16 spare on the left and ends at 38 + 16 + 301 = 355.
    const int sentenceEnd = Label8->x() + (Label8->width() - sentenceWidth) / 2 + sentenceWidth;
    const int lastStart = DidYouKnow2->width() - 4 - JDUrlLabel1->width();
    // The frame wins over the sentence. In the 507 wide panel a link of 120 may start as late as
    // 383, so it goes to 355; a link of 160 may start no later than 343 and is pulled back to
    // there.
    JDUrlLabel1->move(std::min(sentenceEnd, lastStart), JDUrlLabel1->y());
    return {{Memo1}};
}

PagePanels buildWeightPanels(QWidget *page)
{
    const QFont small = controls::sansSerifFont(11);
    auto *DidYouKnow3 = makePanel(page, "DidYouKnow3", QStringLiteral(" Did you know ? "), {322, 0, 189, 201});
    auto *Memo2 = makeReferenceMemo(DidYouKnow3,
                                    {"Memo2", {7, 16, 175, 177}, true, false, true, "Guide to the planets"},
                                    fixedText(content::planetsGuideLines));
    auto *GroupBox1 = makePanel(page, "GroupBox1", QStringLiteral(" Did you know ? "), {5, 205, 505, 36});
    auto *Label3 = makeLabel(GroupBox1, "Label3", QStringLiteral("By clicking the tenth word in this \"Did You"),
                             {13, 14, 202, 13}, Blue, small);
    // A label of its own because it is the tenth word the sentence speaks of, counting from "By";
    // it is returned as the photoWord to be clicked.
    auto *Label5 = makeLabel(GroupBox1, "Label5", QStringLiteral("Know\""), {214, 14, 34, 13}, Blue, small);
    auto *Label4 = makeLabel(GroupBox1, "Label4", QStringLiteral("panel, you will see a photograph of me."),
                             {250, 14, 243, 17}, Blue, small);
    // This label is 17 high and its neighbours 13, so vertical centring would set its text about
    // two pixels lower than theirs.
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three labels read as one sentence: where this font's words run
    // wider, each label moves on to keep a blank after the one before.
    const QFontMetrics sentence(small);
    const int blank = sentence.horizontalAdvance(QLatin1Char(' '));
    // 214 and 250 are the least positions. If Label3's text is 210 wide and a blank 3, Label5 goes
    // to 13 + 210 + 3 = 226. Label4 is placed from Label5's new x, so these two moves must stay in
    // this order.
    Label5->move(std::max(214, Label3->x() + sentence.horizontalAdvance(Label3->text()) + blank), 14);
    Label4->move(std::max(250, Label5->x() + sentence.horizontalAdvance(Label5->text()) + blank), 14);
    return {{Memo2}, Label5};
}

PagePanels buildVelocityPanel(QWidget *page)
{
    auto *DidYouKnow6 = makePanel(page, "DidYouKnow6", QStringLiteral(" Did You Know ? "), {5, 156, 506, 85});
    auto *Memo3 = makeReferenceMemo(DidYouKnow6, {"Memo3", {12, 14, 485, 67}, false, true, false, "The ENIAC computer"},
                                    fixedText(content::eniacLines));
    // The text comes between the upper and the lower groups.
    const auto velocityTo = page->findChild<TRadioGroup *>(QStringLiteral("VelocityTo"))->buttons();
    const auto velocityOtherL = page->findChild<TRadioGroup *>(QStringLiteral("VelocityOtherL"))->buttons();
    // Each call puts its second widget right after its first, so the pair forms the chain: last
    // upper button, Memo3, first lower button.
    QWidget::setTabOrder(velocityTo.last(), Memo3);
    QWidget::setTabOrder(Memo3, velocityOtherL.first());
    return {{Memo3}};
}

PagePanels buildTemperaturePanel(QWidget *page)
{
    auto *DidYouKnow7 = makePanel(page, "DidYouKnow7", QStringLiteral(" Did you know ? "), {8, 72, 185, 169});
    auto *Memo5 = makeReferenceMemo(DidYouKnow7, {"Memo5", {8, 16, 169, 145}, true, false, true, "Times tables"},
                                    fixedText(content::timesTablesLines));
    return {{Memo5}};
}

// Positions are relative to the direct parent: GroupBox3 and Panel8 sit inside Panel6, and their
// contents are measured from their own corners.
PagePanels buildAboutPage(QWidget *page)
{
    auto *Panel6 = new TPanel(page);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setGeometry(8, 8, 500, 233);
    Panel6->setBevelInner(TPanel::Bevel::Lowered);
    Panel6->setAccessibleName(QStringLiteral("About the author"));
    auto *GroupBox3 = makePanel(Panel6, "GroupBox3", QStringLiteral("Did You Know? "), {16, 8, 243, 217});
    makeLabel(GroupBox3, "Label7", QStringLiteral("International Atomic Weights"), {11, 14, 204, 20}, Blue,
              controls::sansSerifFont(16));
    QFont arial = controls::sansSerifFont(11);
    arial.setFamily(controls::firstInstalledFamily({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}));
    auto *Label10 = makeLabel(GroupBox3, "Label10", QStringLiteral("Element :   Symbol : Atomic # : Atomic weight"),
                              {8, 35, 216, 14}, Red, arial);
    // The whole heading, as an auto-sized label.
    Label10->resize(std::max(216, Label10->sizeHint().width()), 14);
    // The columns are laid out by measuring every line in the memo's font.
    auto *Memo6 = makeReferenceMemo(GroupBox3, {"Memo6", {8, 50, 226, 164}, true, true, true, "Atomic weights"},
                                    [heading = Label10](const QPlainTextEdit *memo) {
                                        return atomicWeightsForMemo(headingColumns(heading, memo));
                                    });

    auto *Label14 = makeLabel(Panel6, "Label14",
                              QStringLiteral("Thank you for using Calvane. If you have any comments or ideas for "
                                             "it, I would be glad to hear from you: just click on the address "
                                             "below."),
                              {275, 15, 206, 79}, Black, controls::sansSerifFont(12));
    Label14->setAlignment(Qt::AlignCenter);
    Label14->setWordWrap(true);

    auto *Panel8 = new TPanel(Panel6);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setGeometry(292, 96, 173, 47);
    Panel8->setBevelInner(TPanel::Bevel::Lowered);
    Panel8->setBevelWidth(2);
    Panel8->setAccessibleName(QStringLiteral("Mail the author"));
    auto *Image3 = new QLabel(Panel8);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(9, 7, 33, 33);
    Image3->setPixmap(mailIcon());
    Image3->setAccessibleName(QStringLiteral("Mail"));
    makeLink(Panel8, "JDUrlLabel2", TJDUrlLabel::utMail, QStringLiteral(CALVANE_SUPPORT_MAIL), {48, 16});

    auto *Image2 = new QLabel(Panel6);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(unionFlag());
    // Matches the size of the picture unionFlag draws. A QLabel does not scale its pixmap by
    // default, so the two sizes have to change together.
    Image2->setGeometry(310, 165, 68, 50);
    Image2->setToolTip(QStringLiteral("Rule Britannia"));
    Image2->setAccessibleName(QStringLiteral("Union flag"));
    auto *Label9 = makeLabel(Panel6, "Label9", QStringLiteral("Made in England"), {382, 168, 69, 40}, Red,
                             controls::sansSerifFont(16, true));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setWordWrap(true);
    return {{Memo6}};
}

} // namespace

// Call it once per page: nothing here checks for earlier panels, and a second call would add
// another set with the same object names.
PagePanels buildReferencePanels(conversion::Page page, QWidget *pageWidget)
{
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // newly added page. Pages without panels are listed and break to the empty result, with no
    // texts and a null photoWord.
    switch (page) {
    case conversion::Page::Length: return buildLengthPanels(pageWidget);
    case conversion::Page::Weight: return buildWeightPanels(pageWidget);
    case conversion::Page::Velocity: return buildVelocityPanel(pageWidget);
    case conversion::Page::TemperaturesAndDates: return buildTemperaturePanel(pageWidget);
    case conversion::Page::AboutTheAuthor: return buildAboutPage(pageWidget);
    case conversion::Page::Area:
    case conversion::Page::Volume:
    case conversion::Page::PressuresEnergyPowerFuel: break;
    }
    return {};
}
