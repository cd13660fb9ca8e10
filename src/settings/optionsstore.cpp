// SPDX-License-Identifier: MIT
#include "settings/optionsstore.h"

#include "settings/reginifile.h"

namespace settings {
namespace {

// Carries the window options and position between memory and the settings file. Both functions
// open the key anew through TRegIniFile and share the names below, so renaming one makes values
// already stored under the old name unreachable.
const QString KeyPath = QStringLiteral("Software\\Brantwick");
const QString Section = QStringLiteral("Calvane");
const QString DecimalNumberName = QStringLiteral("Decimal Number");
const QString LeftName = QStringLiteral("Left");
const QString TopName = QStringLiteral("Top");
const QString CenterName = QStringLiteral("Center");
const QString StayOnTopName = QStringLiteral("StayOnTop");

} // namespace

OptionsStore::Stored OptionsStore::load(QPoint position)
{
    const TRegIniFile registry(KeyPath);
    Stored stored;
    stored.options.DecimalNumber = registry.ReadInteger(Section, DecimalNumberName, 0);
    stored.position.setX(registry.ReadInteger(Section, LeftName, position.x()));
    stored.position.setY(registry.ReadInteger(Section, TopName, position.y()));
    // A value is there when two different defaults give the same reading.
    const auto present = [&registry](const QString &name) {
        return registry.ReadInteger(Section, name, 0) == registry.ReadInteger(Section, name, 1);
    };
    stored.positionStored = present(LeftName) || present(TopName);
    stored.options.CenterFlag = registry.ReadInteger(Section, CenterName, 0);
    stored.options.StayOnTopFlag = registry.ReadInteger(Section, StayOnTopName, 0);
    return stored;
}

void OptionsStore::save(const WindowOptions &options, std::optional<QPoint> position)
{
    TRegIniFile registry(KeyPath);
    registry.WriteInteger(Section, DecimalNumberName, options.DecimalNumber);
    if (position) {
        registry.WriteInteger(Section, LeftName, position->x());
        registry.WriteInteger(Section, TopName, position->y());
    }
    registry.WriteInteger(Section, CenterName, options.CenterFlag);
    registry.WriteInteger(Section, StayOnTopName, options.StayOnTopFlag);
}

} // namespace settings
