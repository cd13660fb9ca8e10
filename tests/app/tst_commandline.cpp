// SPDX-License-Identifier: MIT
#include "app/commandline.h"

#include <QTest>

// Hands argument lists to CommandLine::parse and checks the action, error and usage text that come
// back. One table drives the test of action and error, a run for each row; two further tests look
// at the usage text with and without --help-all. The lists are passed in directly, so no
// application object is needed. Declaring the enum as a metatype lets it be a column of that
// table.
Q_DECLARE_METATYPE(CommandLine::Action)

// What each command line asks of the program.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void usageNamesTheProgramAndItsOptions();
    void helpAllExplainsQtsOptions();
};

// Every list starts with the program's name, as argv does. The values follow the order of the
// columns, and an empty error means that parse must not complain.
void TestCommandLine::actions_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("error");
    using A = CommandLine::Action;
    QTest::addRow("nothing") << QStringList{"calvane"} << A::Run << "";
    QTest::addRow("--help") << QStringList{"calvane", "--help"} << A::ShowHelp << "";
    QTest::addRow("-h") << QStringList{"calvane", "-h"} << A::ShowHelp << "";
    // Gives the same action as --help; the difference lies in the usage text, which
    // helpAllExplainsQtsOptions checks.
    QTest::addRow("--help-all") << QStringList{"calvane", "--help-all"} << A::ShowHelp << "";
    QTest::addRow("--version") << QStringList{"calvane", "--version"} << A::ShowVersion << "";
    QTest::addRow("-v") << QStringList{"calvane", "-v"} << A::ShowVersion << "";
    // The word after -platform has to be taken as its value, or "offscreen" would be refused like
    // "notes.txt" below.
    QTest::addRow("Qt's -platform") << QStringList{"calvane", "-platform", "offscreen"} << A::Run << "";
    QTest::addRow("Qt's -style and -reverse") << QStringList{"calvane", "-style", "fusion", "-reverse"} << A::Run << "";
    QTest::addRow("Qt's --platform=") << QStringList{"calvane", "--platform=xcb"} << A::Run << "";
    QTest::addRow("Qt option then --version") << QStringList{"calvane", "-platform", "xcb", "--version"} << A::ShowVersion << "";
    QTest::addRow("unknown long option") << QStringList{"calvane", "--frobnicate"} << A::Refuse << "Unknown option 'frobnicate'.";
    // Errors for unknown options quote the name without dashes, while the two rows after this one
    // quote the option with them.
    QTest::addRow("unknown short option") << QStringList{"calvane", "-x"} << A::Refuse << "Unknown option 'x'.";
    QTest::addRow("value for a flag") << QStringList{"calvane", "--version=2"} << A::Refuse << "Unexpected value after '--version'.";
    QTest::addRow("Qt option without its value") << QStringList{"calvane", "-style"} << A::Refuse << "Missing value after '-style'.";
    QTest::addRow("a file name") << QStringList{"calvane", "notes.txt"} << A::Refuse << "Unexpected argument 'notes.txt'.";
    // clang-format on
}

void TestCommandLine::actions()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, error);
    const CommandLine commandLine = CommandLine::parse(arguments);
    QCOMPARE(commandLine.action, action);
    // The whole message is compared, so a change of wording in the parser needs the same change in
    // the table.
    QCOMPARE(commandLine.error, error);
}

void TestCommandLine::usageNamesTheProgramAndItsOptions()
{
    // The usage text is filled in even when the action is Run, not just when help is asked for.
    const QString usage = CommandLine::parse({"calvane"}).usage;
    QVERIFY2(usage.startsWith("Usage: calvane [options]\n"), qPrintable(usage));
    QVERIFY(usage.contains("--help"));
    QVERIFY(usage.contains("--version"));
    QVERIFY(!usage.contains("-platform")); // Qt's own options are not ours to explain
}

void TestCommandLine::helpAllExplainsQtsOptions()
{
    const QString usage = CommandLine::parse({"calvane", "--help-all"}).usage;
    QVERIFY2(usage.startsWith("Usage: calvane [options]\n"), qPrintable(usage));
    QVERIFY(usage.contains("--version"));
    for (const char *option :
         {"--platform <platformName[:options]>", "--style <style>", "--reverse", "--display <display>"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // What --help-all explains is also what the parser lets through.
    QCOMPARE(CommandLine::parse({"calvane", "--display", ":1", "-nograb"}).action, CommandLine::Action::Run);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
