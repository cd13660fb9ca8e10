/*
 * Makes the window font from families tried in order, with a sans-serif hint for when none of them
 * is installed.
 */
#include "controls/fonts.h"

#include <QStringList>

namespace controls {

QFont sansSerifFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace controls
