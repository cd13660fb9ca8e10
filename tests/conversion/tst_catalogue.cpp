// SPDX-License-Identifier: MIT
#include "conversion/catalogue.h"

#include <QRect>
#include <QTest>

using namespace conversion;

// Pins the conversion table that the window and the arithmetic both rely on. The lookup rows
// address groups by position alone, so groupsInListOrder fixes the order that gives those numbers
// their meaning. The lookup test then samples factors and captions through factorOf, and the last
// two tests check rules over the whole table: which items may carry the temperature codes, and how
// groups are laid out on their pages. The tests share no state and can run in any order.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void groupsInListOrder();
    void factorLookup_data();
    void factorLookup();
    void onlyTemperatureItemsCarryTheCodes();
    void everyGroupIsPlaced();
};

void TestCatalogue::groupsInListOrder()
{
    // Row order matters as much as content. Counting from 0, Temperature is group 16 and
    // FuelConsumptionR is group 21, and factorLookup_data uses those numbers. Inserting a group in
    // the middle shifts every later row there.
    const struct {
        const char *name;
        const char *caption;
        int columns;
        std::size_t items;
    } expected[] = {
        {"LengthI2M", " Imperial to Metric ", 1, 9},
        {"LengthM2I", " Metric to Imperial ", 1, 9},
        {"WeightI2M", " Imperial to Metric ", 1, 7},
        {"WeightM2I", " Metric to Imperial ", 1, 7},
        {"WeightOther", " Other Convertions ", 2, 2},
        {"AreaI2M", " Imperial to Metric ", 1, 6},
        {"AreaM2I", " Metric to Imperial ", 1, 6},
        {"AreaOther", " Other Convertions ", 2, 2},
        {"VolumeI2M", " Imperial to Metric ", 1, 9},
        {"VolumeM2I", " Metric to Imperial ", 1, 9},
        {"VolumeOtherL", " Other Conversions ", 1, 4},
        {"VolumeOtherR", " Other Conversions ", 1, 4},
        {"VelocityFrom", " From MPH ", 1, 3},
        {"VelocityTo", "To MPH", 1, 3},
        {"VelocityOtherL", " Other ", 1, 1},
        {"VelocityOtherR", " Other ", 1, 1},
        {"Temperature", " Temperatures ", 1, 2},
        {"Pressure", " Pressure ", 1, 2},
        {"Energy", " Energy ", 1, 2},
        {"Power", " Power ", 1, 2},
        {"FuelConsumptionL", " Fuel Consumption ", 1, 4},
        {"FuelConsumptionR", " Fuel Consumption ", 1, 4},
    };
    const auto groups = conversionCatalogue();
    // Must come before the loop: QCOMPARE leaves the function on a mismatch, so expected[i] is not
    // read past its end.
    QCOMPARE(groups.size(), std::size(expected));
    std::size_t total = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Wrapping the literals in string views compares text, not pointers. The blanks around a
        // caption count as part of it.
        QCOMPARE(groups[i].name, std::string_view(expected[i].name));
        QCOMPARE(groups[i].caption, std::string_view(expected[i].caption));
        QCOMPARE(groups[i].columns, expected[i].columns);
        QCOMPARE(groups[i].items.size(), expected[i].items);
        total += groups[i].items.size();
    }
    // Second check on the table above: its item counts add up to 98, so a group changed together
    // with its row still shows here.
    QCOMPARE(total, std::size_t(98));
}

void TestCatalogue::factorLookup_data()
{
    // clang-format off
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("caption");

    // Group 0, index 0 is the first item of LengthI2M. The remaining rows are read the same way.
    QTest::addRow("inches to mm") << 0 << 0 << true << 25.4 << "Inches to Millimeters";
    QTest::addRow("km to yards") << 1 << 6 << true << 1093.6 << "Kilometers to Yards";
    QTest::addRow("UK pints to US") << 10 << 2 << true << 1.201 << "UK Pints to US fluid Pints";
    QTest::addRow("UK fl oz to US") << 10 << 3 << true << 0.961 << "UK fluid Ounces to US fluid Ounces";
    QTest::addRow("US quarts to UK") << 11 << 1 << true << 0.833 << "US fluid Quarts to UK Quarts";
    QTest::addRow("US fl oz to UK") << 11 << 3 << true << 1.041 << "US fluid Ounces to UK fluid Ounces";
    QTest::addRow("hectares, no blank") << 6 << 4 << true << 0.0038611 << "Hectares to Sq.Miles";
    QTest::addRow("knots, singular mile") << 13 << 1 << true << 1.151 << "Knots to Mile per hour";
    QTest::addRow("velocity other left") << 14 << 0 << true << 0.3048 << "Feet per second to Meters per second";
    QTest::addRow("velocity other right") << 15 << 0 << true << 3.2808 << "Meters per second to Feet per second";
    QTest::addRow("velocity other has no index 1") << 14 << 1 << false << 0.0 << "";
    // -1 is the index of a radio group without a selection. It must give no factor instead of
    // turning into a huge unsigned index.
    QTest::addRow("no selection") << 0 << -1 << false << 0.0 << "";
    // The two temperature items hold a code where others hold a multiplier: 1.0 and 2.0 choose a
    // formula.
    QTest::addRow("fahrenheit code") << 16 << 0 << true << 1.0 << "Fahrenheit to Celsius";
    QTest::addRow("celsius code") << 16 << 1 << true << 2.0 << "Celsius to Fahrenheit";
    QTest::addRow("km/h to mph shares 0.621") << 13 << 0 << true << 0.621 << "Kilometers per hour to Miles per hour";
    QTest::addRow("fuel right, lower-case gallons") << 21 << 3 << true << 0.4251 << "Litres per Kilometer to US gallons per mile";
    // clang-format on
}

void TestCatalogue::factorLookup()
{
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(bool, exists);
    QFETCH(double, factor);
    QFETCH(QString, caption);
    // Only the group is cast. The index stays signed so that -1 reaches factorOf as it is.
    const auto found = factorOf(static_cast<std::size_t>(group), index);
    QCOMPARE(found.has_value(), exists);
    if (exists) {
        // QCOMPARE allows doubles a tiny relative difference. Reading *found is valid here because
        // has_value() was compared with exists just before.
        QCOMPARE(*found, factor);
        // Indexes the table directly, which is only possible for rows whose item exists.
        const auto item = conversionCatalogue()[static_cast<std::size_t>(group)].items[static_cast<std::size_t>(index)];
        QCOMPARE(QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size())), caption);
    }
}

void TestCatalogue::onlyTemperatureItemsCarryTheCodes()
{
    for (const auto &group : conversionCatalogue()) {
        for (const auto &item : group.items) {
            // Compared in both directions: a temperature item without a code fails, and so does
            // any other item whose factor is exactly 1.0 or 2.0, since it would be converted as a
            // temperature.
            const bool isCode = item.factor == FahrenheitToCelsiusCode || item.factor == CelsiusToFahrenheitCode;
            QCOMPARE(isCode, group.name == "Temperature");
        }
    }
}

// Every page but "About the Author" holds groups, each with its own place
// in the page's tab order and a frame that no other group covers.
void TestCatalogue::everyGroupIsPlaced()
{
    const auto groups = conversionCatalogue();
    QList<int> groupsPerPage(PageCount, 0);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const GroupPlacement &a = groups[i].placement;
        // A copy with a terminating null, which QVERIFY2 needs for its message and a string view
        // does not promise.
        const QByteArray name(groups[i].name.data(), static_cast<qsizetype>(groups[i].name.size()));
        QVERIFY2(a.page != Page::AboutTheAuthor, name);
        // Also guards the overlap check below, because a null QRect intersects nothing and an
        // unset frame would pass there.
        QVERIFY2(a.frame.left >= 0 && a.frame.top >= 0 && a.frame.width > 0 && a.frame.height > 0, name);
        QVERIFY2(a.tabOrder >= 0, name);
        ++groupsPerPage[int(a.page)];
        const QRect frameA(a.frame.left, a.frame.top, a.frame.width, a.frame.height);
        // Starting at i + 1 looks at each pair once and never compares a group with itself.
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            const GroupPlacement &b = groups[j].placement;
            if (b.page != a.page)
                continue;
            // Tab places need to be unique only within one page, so groups on different pages may
            // share a number.
            QVERIFY2(b.tabOrder != a.tabOrder, name);
            // Frames may touch: one with left 0 and width 10 covers 0 to 9, so a neighbour at 10
            // does not intersect it.
            QVERIFY2(!frameA.intersects(QRect(b.frame.left, b.frame.top, b.frame.width, b.frame.height)), name);
        }
    }
    // Exactly one page is empty, and the next line says which. Together they prove that each other
    // page has at least one group.
    QCOMPARE(groupsPerPage.count(0), 1);
    QCOMPARE(groupsPerPage[int(Page::AboutTheAuthor)], 0);
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
