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

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

TGroupBox *makePanel(QWidget *parent, const char *name, const QString &caption, const QRect &rect)
{
    auto *box = new TGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(box, Red);
    return box;
}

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

TJDUrlLabel *makeLink(QWidget *parent, const char *name, TJDUrlLabel::TURLType type, const QString &address,
                      const QPoint &at)
{
    auto *link = new TJDUrlLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->URLType = type;
    link->URL = address;
    link->setText(address);
    QFont tahoma = controls::sansSerifFont(11);
    tahoma.setFamily(controls::firstInstalledFamily({QStringLiteral("Tahoma"), tahoma.family()}));
    link->setFont(tahoma);
    controls::setTextColor(link, Blue);
    link->setDetectMouse(true);
    link->move(at);
    link->adjustSize();
    return link;
}

// The lines of a reference text that does not depend on its memo.
std::function<QStringList(const QPlainTextEdit *)> fixedText(QStringList (*lines)())
{
    return [lines](const QPlainTextEdit *) { return lines(); };
}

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
    auto *memo = new controls::TMemo(parent);
    memo->setObjectName(QLatin1String(design.name));
    memo->setGeometry(design.rect);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(controls::narrowSansSerifFont(11));
    memo->document()->setDocumentMargin(2);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, Blue);
    memo->setPalette(palette);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    controls::whenFirstShown(memo, [memo, lines = std::move(lines)] {
        memo->setPlainText(lines(memo).join(QLatin1Char('\n')));
    });
    memo->setReadOnly(design.readOnly);
    memo->setTabChangesFocus(true);
    memo->setFocusPolicy(design.tabStop ? Qt::TabFocus : Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    // Nothing is dropped into it either: a press there only moves the focus.
    memo->setAcceptDrops(false);
    memo->setVerticalScrollBarPolicy(design.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    const int textStart = memo->x() + memo->frameWidth() + int(memo->document()->documentMargin());
    const auto under = [&](const QString &word) {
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
            return qRound(width);
        },
        columns);
}

void buildLengthPanels(QWidget *page, ReferencePanels &panels)
{
    panels.DidYouKnow1 = makePanel(page, "DidYouKnow1", QStringLiteral(" Did you Know ? "), {364, 0, 147, 201});
    panels.Memo1 = makeReferenceMemo(panels.DidYouKnow1,
                                     {"Memo1", {11, 16, 125, 177}, true, false, true, "Roman numerals"},
                                     fixedText(content::romanNumeralsLines));
    panels.DidYouKnow2 = makePanel(page, "DidYouKnow2", QStringLiteral(" Did you Know ? "), {4, 205, 507, 36});
    panels.Label8 = makeLabel(panels.DidYouKnow2, "Label8",
                              QStringLiteral(
                                  "You can find more of my programs and lots of interesting links at http://"),
                              {38, 15, 333, 13}, Blue, controls::narrowSansSerifFont(11));
    panels.Label8->setAlignment(Qt::AlignCenter);
    panels.Label8->setToolTip(QStringLiteral(" Please sign my guest book "));
    panels.JDUrlLabel1 = makeLink(panels.DidYouKnow2, "JDUrlLabel1", TJDUrlLabel::utCustom,
                                  QStringLiteral(CALVANE_WEB_SITE), {373, 15});
    // The link completes the address that the centred sentence begins
    // ("... at http://"): it starts where the sentence ends in this font,
    // and stays inside the panel's frame.
    const int sentenceWidth = QFontMetrics(panels.Label8->font()).horizontalAdvance(panels.Label8->text());
    const int sentenceEnd = panels.Label8->x() + (panels.Label8->width() - sentenceWidth) / 2 + sentenceWidth;
    const int lastStart = panels.DidYouKnow2->width() - 4 - panels.JDUrlLabel1->width();
    panels.JDUrlLabel1->move(std::min(sentenceEnd, lastStart), panels.JDUrlLabel1->y());
}

void buildWeightPanels(QWidget *page, ReferencePanels &panels)
{
    const QFont small = controls::sansSerifFont(11);
    panels.DidYouKnow3 = makePanel(page, "DidYouKnow3", QStringLiteral(" Did you know ? "), {322, 0, 189, 201});
    panels.Memo2 = makeReferenceMemo(panels.DidYouKnow3,
                                     {"Memo2", {7, 16, 175, 177}, true, false, true, "Guide to the planets"},
                                     fixedText(content::planetsGuideLines));
    panels.GroupBox1 = makePanel(page, "GroupBox1", QStringLiteral(" Did you know ? "), {5, 205, 505, 36});
    panels.Label3 = makeLabel(panels.GroupBox1, "Label3",
                              QStringLiteral("By clicking the tenth word in this \"Did You"), {13, 14, 202, 13}, Blue,
                              small);
    panels.Label5 = makeLabel(panels.GroupBox1, "Label5", QStringLiteral("Know\""), {214, 14, 34, 13}, Blue, small);
    panels.Label4 = makeLabel(panels.GroupBox1, "Label4", QStringLiteral("panel, you will see a photograph of me."),
                              {250, 14, 243, 17}, Blue, small);
    panels.Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three labels read as one sentence: where this font's words run
    // wider, each label moves on to keep a blank after the one before.
    const QFontMetrics sentence(small);
    const int blank = sentence.horizontalAdvance(QLatin1Char(' '));
    panels.Label5->move(std::max(214, panels.Label3->x() + sentence.horizontalAdvance(panels.Label3->text()) + blank),
                        14);
    panels.Label4->move(std::max(250, panels.Label5->x() + sentence.horizontalAdvance(panels.Label5->text()) + blank),
                        14);
}

void buildVelocityPanel(QWidget *page, ReferencePanels &panels)
{
    panels.DidYouKnow6 = makePanel(page, "DidYouKnow6", QStringLiteral(" Did You Know ? "), {5, 156, 506, 85});
    panels.Memo3 = makeReferenceMemo(panels.DidYouKnow6,
                                     {"Memo3", {12, 14, 485, 67}, false, true, false, "The ENIAC computer"},
                                     fixedText(content::eniacLines));
    // The text comes between the upper and the lower groups.
    const auto velocityTo = page->findChild<TRadioGroup *>(QStringLiteral("VelocityTo"))->buttons();
    const auto velocityOtherL = page->findChild<TRadioGroup *>(QStringLiteral("VelocityOtherL"))->buttons();
    QWidget::setTabOrder(velocityTo.last(), panels.Memo3);
    QWidget::setTabOrder(panels.Memo3, velocityOtherL.first());
}

void buildTemperaturePanel(QWidget *page, ReferencePanels &panels)
{
    panels.DidYouKnow7 = makePanel(page, "DidYouKnow7", QStringLiteral(" Did you know ? "), {8, 72, 185, 169});
    panels.Memo5 = makeReferenceMemo(panels.DidYouKnow7,
                                     {"Memo5", {8, 16, 169, 145}, true, false, true, "Times tables"},
                                     fixedText(content::timesTablesLines));
}

void buildAboutPage(QWidget *page, ReferencePanels &panels)
{
    panels.Panel6 = new TPanel(page);
    panels.Panel6->setObjectName(QStringLiteral("Panel6"));
    panels.Panel6->setGeometry(8, 8, 500, 233);
    panels.Panel6->setBevelInner(TPanel::Bevel::Lowered);
    panels.Panel6->setAccessibleName(QStringLiteral("About the author"));
    panels.GroupBox3 = makePanel(panels.Panel6, "GroupBox3", QStringLiteral("Did You Know? "), {16, 8, 243, 217});
    panels.Label7 = makeLabel(panels.GroupBox3, "Label7", QStringLiteral("International Atomic Weights"),
                              {11, 14, 204, 20}, Blue, controls::sansSerifFont(16));
    QFont arial = controls::sansSerifFont(11);
    arial.setFamily(controls::firstInstalledFamily({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}));
    panels.Label10 = makeLabel(panels.GroupBox3, "Label10",
                               QStringLiteral("Element :   Symbol : Atomic # : Atomic weight"), {8, 35, 216, 14}, Red,
                               arial);
    // The whole heading, as an auto-sized label.
    panels.Label10->resize(std::max(216, panels.Label10->sizeHint().width()), 14);
    // The columns are laid out by measuring every line in the memo's font.
    panels.Memo6 = makeReferenceMemo(panels.GroupBox3, {"Memo6", {8, 50, 226, 164}, true, true, true, "Atomic weights"},
                                     [heading = panels.Label10](const QPlainTextEdit *memo) {
                                         return atomicWeightsForMemo(headingColumns(heading, memo));
                                     });

    panels.Label14 = makeLabel(panels.Panel6, "Label14",
                               QStringLiteral("Thank you for using Calvane. If you have any comments or ideas for "
                                              "it, I would be glad to hear from you: just click on the address "
                                              "below."),
                               {275, 15, 206, 79}, Black, controls::sansSerifFont(12));
    panels.Label14->setAlignment(Qt::AlignCenter);
    panels.Label14->setWordWrap(true);

    panels.Panel8 = new TPanel(panels.Panel6);
    panels.Panel8->setObjectName(QStringLiteral("Panel8"));
    panels.Panel8->setGeometry(292, 96, 173, 47);
    panels.Panel8->setBevelInner(TPanel::Bevel::Lowered);
    panels.Panel8->setBevelWidth(2);
    panels.Panel8->setAccessibleName(QStringLiteral("Mail the author"));
    panels.Image3 = new QLabel(panels.Panel8);
    panels.Image3->setObjectName(QStringLiteral("Image3"));
    panels.Image3->setGeometry(9, 7, 33, 33);
    panels.Image3->setPixmap(mailIcon());
    panels.Image3->setAccessibleName(QStringLiteral("Mail"));
    panels.JDUrlLabel2 = makeLink(panels.Panel8, "JDUrlLabel2", TJDUrlLabel::utMail,
                                  QStringLiteral(CALVANE_SUPPORT_MAIL), {48, 16});

    panels.Image2 = new QLabel(panels.Panel6);
    panels.Image2->setObjectName(QStringLiteral("Image2"));
    panels.Image2->setPixmap(unionFlag());
    panels.Image2->setGeometry(310, 165, 68, 50);
    panels.Image2->setToolTip(QStringLiteral("Rule Britannia"));
    panels.Image2->setAccessibleName(QStringLiteral("Union flag"));
    panels.Label9 = makeLabel(panels.Panel6, "Label9", QStringLiteral("Made in England"), {382, 168, 69, 40}, Red,
                              controls::sansSerifFont(16, true));
    panels.Label9->setAlignment(Qt::AlignCenter);
    panels.Label9->setWordWrap(true);
}

} // namespace

QList<QWidget *> ReferencePanels::referenceTexts() const
{
    QList<QWidget *> viewports;
    for (QPlainTextEdit *memo : {Memo1, Memo2, Memo3, Memo5, Memo6}) {
        if (memo)
            viewports.append(memo->viewport());
    }
    return viewports;
}

void buildReferencePanels(int pageIndex, QWidget *page, ReferencePanels &panels)
{
    switch (pageIndex) {
    case 0: buildLengthPanels(page, panels); break;
    case 1: buildWeightPanels(page, panels); break;
    case 4: buildVelocityPanel(page, panels); break;
    case 5: buildTemperaturePanel(page, panels); break;
    case 7: buildAboutPage(page, panels); break;
    default: break;
    }
}
