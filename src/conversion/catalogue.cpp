// SPDX-License-Identifier: MIT
#include "conversion/catalogue.h"

#include <array>

namespace conversion {
namespace {

// clang-format off
constexpr ConversionItem LengthI2M[] = {
    {"Inches to Millimeters", 25.4},
    {"Inches to Centimeters", 2.54},
    {"Feet to Meters", 0.3048},
    {"Yards to Meters", 0.9144},
    {"Fathoms to Meters", 1.829},
    {"Furlongs to Meters", 201.168},
    {"Yards to Kilometers", 0.00091},
    {"Miles to Kilometers", 1.6093},
    {"Nautical Miles to Kilometers", 1.852},
};
// clang-format on

// clang-format off
constexpr ConversionItem LengthM2I[] = {
    {"Millimeters to Inches", 0.03937},
    {"Centimeters to Inches", 0.3937},
    {"Meters to Feet", 3.2808},
    {"Meters to Yards", 1.0936},
    {"Meters to Fathoms", 0.547},
    {"Meters to Furlongs", 0.005},
    {"Kilometers to Yards", 1093.6},
    {"Kilometers to Miles", 0.621},
    {"Kilometers to Nautical Miles", 0.54},
};
// clang-format on

// clang-format off
constexpr ConversionItem WeightI2M[] = {
    {"Grains to Grams", 0.0648},
    {"Ounces to Grams", 28.3495},
    {"Ounces troy to Grams", 31.103},
    {"Pounds to Kilograms", 0.45359},
    {"Stones to Kilograms", 6.3503},
    {"Tons (UK) to Kilograms", 1016.05},
    {"Tons (US) to Kilograms", 907.2},
};
// clang-format on

// clang-format off
constexpr ConversionItem WeightM2I[] = {
    {"Grams to Grains", 15.4324},
    {"Grams to Ounces", 0.03527},
    {"Grams to Ounces troy", 0.032},
    {"Kilograms to Pounds", 2.20462},
    {"Kilograms to Stones", 0.1575},
    {"Kilograms to Tons (UK)", 0.000985},
    {"Kilograms to Tons (US)", 0.0011023},
};
// clang-format on

// clang-format off
constexpr ConversionItem WeightOther[] = {
    {"Pounds to Stones", 0.071429},
    {"Stones to Pounds", 14.0},
};
// clang-format on

// clang-format off
constexpr ConversionItem AreaI2M[] = {
    {"Sq. Inches to Sq. Millimeters", 645.162},
    {"Sq. Inches to Sq. Centimeters", 6.4516},
    {"Sq. Feet to Sq. Meters", 0.0929},
    {"Sq. Yards to Sq. Meters", 0.8361},
    {"Sq. Miles to Hectares", 258.999},
    {"Sq. Miles to Sq. Kilometers", 2.59},
};
// clang-format on

// clang-format off
constexpr ConversionItem AreaM2I[] = {
    {"Sq. Millimeters to Sq. Inches", 0.00155},
    {"Sq. Centimeters to Sq. Inches", 0.155},
    {"Sq. Meters to Sq. Feet", 10.764},
    {"Sq. Meters to Sq. Yards", 1.196},
    {"Hectares to Sq.Miles", 0.0038611},
    {"Sq. Kilometers to Sq. Miles", 0.3861},
};
// clang-format on

// clang-format off
constexpr ConversionItem AreaOther[] = {
    {"Acres to Hectares", 0.405},
    {"Hectares to Acres", 2.471},
};
// clang-format on

// clang-format off
constexpr ConversionItem VolumeI2M[] = {
    {"UK Quarts to Litres", 1.137},
    {"US Quarts to Litres", 0.947},
    {"UK Gallons to Litres", 4.54596},
    {"US Gallons to Litres", 3.785},
    {"UK Pints to Litres", 0.568},
    {"US Pints to Litres", 0.473},
    {"Cubic Inches to Cubic Centimeters", 16.3872},
    {"Cubic Feet to Cubic Meters", 0.02832},
    {"Cubic Yards to Cubic Meters", 0.7646},
};
// clang-format on

// clang-format off
constexpr ConversionItem VolumeM2I[] = {
    {"Litres to UK Quarts", 0.88},
    {"Litres to US Quarts", 1.056},
    {"Litres to UK Gallons", 0.21998},
    {"Litres to US Gallons", 0.264},
    {"Litres to UK Pints", 1.76},
    {"Litres to US Pints", 2.113},
    {"Cubic Centimeters to Cubic Inches", 0.061},
    {"Cubic Meters to Cubic Feet", 35.314},
    {"Cubic Meters to Cubic Yards", 1.3079},
};
// clang-format on

// clang-format off
constexpr ConversionItem VolumeOtherL[] = {
    {"UK Gallons to US fluid Gallons", 1.201},
    {"UK Quarts to US fluid Quarts", 1.201},
    {"UK Pints to US fluid Pints", 1.201},
    {"UK fluid Ounces to US fluid Ounces", 0.961},
};
// clang-format on

// clang-format off
constexpr ConversionItem VolumeOtherR[] = {
    {"US fluid Gallons to UK Gallons", 0.833},
    {"US fluid Quarts to UK Quarts", 0.833},
    {"US fluid Pints to UK Pints", 0.833},
    {"US fluid Ounces to UK fluid Ounces", 1.041},
};
// clang-format on

// clang-format off
constexpr ConversionItem VelocityFrom[] = {
    {"Miles per hour to Kilometers per hour", 1.609},
    {"Miles per hour to Knots", 0.869},
    {"Miles per hour to Feet per second", 1.467},
};
// clang-format on

// clang-format off
constexpr ConversionItem VelocityTo[] = {
    {"Kilometers per hour to Miles per hour", 0.621},
    {"Knots to Mile per hour", 1.151},
    {"Feet per second to Miles per hour", 0.682},
};
// clang-format on

// clang-format off
constexpr ConversionItem VelocityOtherL[] = {
    {"Feet per second to Meters per second", 0.3048},
};
// clang-format on

// clang-format off
constexpr ConversionItem VelocityOtherR[] = {
    {"Meters per second to Feet per second", 3.2808},
};
// clang-format on

// clang-format off
constexpr ConversionItem Temperature[] = {
    {"Fahrenheit to Celsius", FahrenheitToCelsiusCode},
    {"Celsius to Fahrenheit", CelsiusToFahrenheitCode},
};
// clang-format on

// clang-format off
constexpr ConversionItem Pressure[] = {
    {"PSI to bar", 0.068948},
    {"bar to PSI", 14.503774},
};
// clang-format on

// clang-format off
constexpr ConversionItem Energy[] = {
    {"Calories to Joules", 4.1868},
    {"Joules to Calories", 0.239},
};
// clang-format on

// clang-format off
constexpr ConversionItem Power[] = {
    {"Kilowatt to Horsepower", 1.341},
    {"Horsepower to Kilowatt", 0.746},
};
// clang-format on

// clang-format off
constexpr ConversionItem FuelConsumptionL[] = {
    {"Miles per UK gallon to Kilometers per Litre", 0.354},
    {"Miles per US gallon to Kilometers per Litre", 0.4251},
    {"UK Gallons per mile to Litres per Kilometer", 2.8248},
    {"US Gallons per mile to Litres per Kilometer", 2.3521},
};
// clang-format on

// clang-format off
constexpr ConversionItem FuelConsumptionR[] = {
    {"Kilometers per Litre to Miles per UK gallon", 2.825},
    {"Kilometers per Litre to Miles per US gallon", 2.3521},
    {"Litres per Kilometer to UK Gallons per mile", 0.354},
    {"Litres per Kilometer to US gallons per mile", 0.4251},
};
// clang-format on

// clang-format off
constexpr std::array<ConversionGroup, 22> Catalogue = {{
    {"LengthI2M", " Imperial to Metric ", 1, LengthI2M, {Page::Length, {4, 0, 165, 201}, 1}},
    {"LengthM2I", " Metric to Imperial ", 1, LengthM2I, {Page::Length, {184, 0, 165, 201}, 0}},
    {"WeightI2M", " Imperial to Metric ", 1, WeightI2M, {Page::Weight, {5, 0, 150, 158}, 0}},
    {"WeightM2I", " Metric to Imperial ", 1, WeightM2I, {Page::Weight, {162, 0, 153, 158}, 1}},
    {"WeightOther", " Other Convertions ", 2, WeightOther, {Page::Weight, {5, 160, 310, 41}, 2}},
    {"AreaI2M", " Imperial to Metric ", 1, AreaI2M, {Page::Area, {5, 0, 252, 200}, 0}},
    {"AreaM2I", " Metric to Imperial ", 1, AreaM2I, {Page::Area, {266, 0, 247, 200}, 1}},
    {"AreaOther", " Other Convertions ", 2, AreaOther, {Page::Area, {5, 205, 508, 36}, 2}},
    {"VolumeI2M", " Imperial to Metric ", 1, VolumeI2M, {Page::Volume, {5, 0, 240, 160}, 0}},
    {"VolumeM2I", " Metric to Imperial ", 1, VolumeM2I, {Page::Volume, {268, 0, 241, 160}, 1}},
    {"VolumeOtherL", " Other Conversions ", 1, VolumeOtherL, {Page::Volume, {5, 165, 240, 78}, 2}},
    {"VolumeOtherR", " Other Conversions ", 1, VolumeOtherR, {Page::Volume, {268, 165, 241, 78}, 3}},
    {"VelocityFrom", " From MPH ", 1, VelocityFrom, {Page::Velocity, {5, 8, 249, 89}, 0}},
    {"VelocityTo", "To MPH", 1, VelocityTo, {Page::Velocity, {262, 8, 249, 89}, 1}},
    {"VelocityOtherL", " Other ", 1, VelocityOtherL, {Page::Velocity, {5, 104, 249, 48}, 3}},
    {"VelocityOtherR", " Other ", 1, VelocityOtherR, {Page::Velocity, {262, 104, 249, 48}, 4}},
    {"Temperature", " Temperatures ", 1, Temperature, {Page::TemperaturesAndDates, {8, 0, 185, 65}, 0}},
    {"Pressure", " Pressure ", 1, Pressure, {Page::PressuresEnergyPowerFuel, {13, 10, 148, 50}, 0}},
    {"Energy", " Energy ", 1, Energy, {Page::PressuresEnergyPowerFuel, {189, 10, 148, 50}, 1}},
    {"Power", " Power ", 1, Power, {Page::PressuresEnergyPowerFuel, {365, 11, 148, 50}, 2}},
    {"FuelConsumptionL", " Fuel Consumption ", 1, FuelConsumptionL, {Page::PressuresEnergyPowerFuel, {13, 80, 236, 161}, 3}},
    {"FuelConsumptionR", " Fuel Consumption ", 1, FuelConsumptionR, {Page::PressuresEnergyPowerFuel, {265, 80, 248, 161}, 4}},
}};
// clang-format on

} // namespace

// The span covers a constexpr table with static storage, so it stays valid for the whole run, and
// a caller may keep it, or the string views and item spans inside it, without copying. A group's
// position is the `group` number that factorOf takes: LengthI2M is 0, WeightOther 4, Temperature
// 16 and FuelConsumptionR 21. Inserting or moving a row renumbers the rows after it, so a position
// stored or hard-coded elsewhere has to change too. Position is not tab order: LengthI2M comes
// first here but has tab order 1, behind LengthM2I with 0.
std::span<const ConversionGroup> conversionCatalogue()
{
    // The array converts to a span over all its rows. Its size is written out in its type: a 23rd
    // row does not compile until the 22 is raised, while raising it without adding a row leaves a
    // blank group at the end, with no caption and no items. Each row's item span takes its length
    // from the item array it views, so adding a conversion to a group needs no count changed in
    // the row.
    return Catalogue;
}

// Looks up the group first and then the item in it, with both numbers counted from 0: factorOf(0,
// 2) is "Feet to Meters" and gives 0.3048, factorOf(4, 1) is "Stones to Pounds" and gives 14.0.
// Bad numbers are an expected case and give an empty optional rather than an exception, so a
// caller has to test the result before using it. The function only reads constant data and keeps
// no state between calls.
std::optional<double> factorOf(std::size_t group, int index)
{
    // This test has to come before Catalogue[group], because operator[] does not check its
    // argument. `group` is unsigned, so a negative number converted to it becomes very large and
    // is turned away by the size test; `index` is signed and needs its own test against 0. Group
    // 21 is the last that passes, 22 is refused.
    if (group >= Catalogue.size() || index < 0)
        return std::nullopt;
    // Copying a span copies a pointer and a length, not the items, so this stays cheap however
    // long the group is.
    const auto items = Catalogue[group].items;
    // The cast is sound only because negative numbers were refused above; -1 would otherwise turn
    // into a huge unsigned value. The limit differs from group to group: LengthI2M has nine items,
    // so 8 is its last index, while VelocityOtherL has one, so 1 is already outside.
    if (static_cast<std::size_t>(index) >= items.size())
        return std::nullopt;
    // The stored number is handed out as it is, so for the Temperature group it is a formula code,
    // and a caller should pass it to applyFactor instead of multiplying by it. The two directions
    // of a conversion have separately rounded factors and are not exact inverses: one foot gives
    // 0.3048 meters, and 0.3048 * 3.2808 gives 0.99998784 feet.
    return items[static_cast<std::size_t>(index)].factor;
}

} // namespace conversion
