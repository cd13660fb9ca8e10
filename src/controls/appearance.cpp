// SPDX-License-Identifier: MIT
#include "controls/appearance.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

namespace controls {

QString firstInstalledFamily(const QStringList &families)
{
    // The list of installed families, rather than hasFamily(), which
    // resolves fontconfig aliases at a high price for every missing face.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

namespace {

// Each face is looked up once: a family that is not installed would
// otherwise send every new font through fontconfig's fallback search,
// which made up much of the start-up.
QFont fontOf(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont sansSerifFont(int pixelSize, bool bold)
{
    static const QString family = firstInstalledFamily(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return fontOf(family, pixelSize, bold);
}

QFont narrowSansSerifFont(int pixelSize, bool bold)
{
    static const QString family = firstInstalledFamily(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
         QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans")});
    return fontOf(family, pixelSize, bold);
}

} // namespace controls
