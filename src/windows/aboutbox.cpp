// SPDX-License-Identifier: MIT
#include "windows/aboutbox.h"

#include "controls/appearance.h"
#include "controls/tpanel.h"
#include "controls/tspeedbutton.h"
#include "controls/windowdecor.h"
#include "windows/checkglyph.h"
#include "windows/jpegdecoder.h"

#include <QLabel>

#include <cstddef>

// The photograph's JPEG bytes, compiled in from resources/photo.jpg.
extern const unsigned char PhotoJpeg[];
// Byte count of the array declared above; an array of unknown bound carries no length here, so
// decoding depends on this value.
extern const std::size_t PhotoJpegSize;

namespace {

// The byte array wraps the compiled-in data without copying it, which holds because that data
// lives as long as the program.
QPixmap photograph()
{
    return QPixmap::fromImage(decodeJpeg(
        QByteArray::fromRawData(reinterpret_cast<const char *>(PhotoJpeg), static_cast<qsizetype>(PhotoJpegSize))));
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : TModalForm(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Gone fishing"));
    // No system menu and no caption buttons; fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    controls::keepBorderIcons(this, controls::BorderIcons::None);
    setFixedSize(225, 271);
    setFont(controls::sansSerifFont(11));

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(16, 16, 193, 201);
    Panel1->setBevelOuter(TPanel::Bevel::Lowered);
    Panel1->setBevelInner(TPanel::Bevel::Raised);

    PhotoImage = new QLabel(Panel1);
    PhotoImage->setObjectName(QStringLiteral("PhotoImage"));
    PhotoImage->setAccessibleName(QStringLiteral("Photograph of the author"));
    PhotoImage->setGeometry(8, 8, 177, 145);
    PhotoImage->setScaledContents(true); // stretched, proportions not kept

    Comments = new QLabel(QStringLiteral("The author by the river, waiting for a bite"), Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setGeometry(16, 156, 161, 42);
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setWordWrap(true);
    Comments->setFont(controls::sansSerifFont(11, true));
    controls::setTextColor(Comments, QColor(255, 0, 0));

    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(76, 228, 73, 33);
    SpeedButton1->setText(QStringLiteral("OK"));
    SpeedButton1->setIcon(checkGlyph());
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(SpeedButton1, &TSpeedButton::clicked, this, [this] { SpeedButton1Click(); });
}

// The photograph is decoded the first time the window shows, not at start.
void TAboutBox::showEvent(QShowEvent *event)
{
    // The flag is set before decoding, so a failed decode is not tried again at later showings.
    if (!photoLoaded) {
        photoLoaded = true;
        PhotoImage->setPixmap(photograph());
    }
    TModalForm::showEvent(event);
}

// OK ends the window through reject(), so a caller does not get an accepted result from it.
void TAboutBox::SpeedButton1Click()
{
    reject();
}
