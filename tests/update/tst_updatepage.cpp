// SPDX-License-Identifier: MIT
#include "update/shellwords.h"
#include "update/updatepage.h"

#include <QTest>

using namespace update;

// Checks five text functions of the update code on literal input: reading values from a page,
// comparing versions, refusing misleading values, reading the signed comment and splitting a
// command line. The slots come in pairs: one ending in _data fills a table, and its partner runs
// once for each row and fetches the columns by name. readsEveryTag stands alone, without a table.
// The slots share no state and need no server, so they can run singly and in whatever order.
class TestUpdatePage : public QObject
{
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void readsEveryTag();
    void versionRule_data();
    void versionRule();
    void misleadingValues_data();
    void misleadingValues();
    void releaseBinding_data();
    void releaseBinding();
    void shellWords_data();
    void shellWords();
};

void TestUpdatePage::readsValues_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("version");

    QTest::addRow("plain") << QByteArray("<META NAME=\"mxVersion\" CONTENT=\"4.3\">") << "4.3";
    QTest::addRow("content in small letters") << QByteArray("<META NAME=\"mxVersion\" content=\"4.3\">") << "4.3";
    // The rule differs within one line: META NAME must stand in capitals, while CONTENT passes in
    // small letters too, as the row above shows.
    QTest::addRow("META NAME in small letters") << QByteArray("<meta name=\"mxVersion\" CONTENT=\"4.3\">") << "";
    QTest::addRow("Meta Name mixed") << QByteArray("<Meta Name=\"mxVersion\" CONTENT=\"4.3\">") << "";
    QTest::addRow("tag name compared exactly") << QByteArray("<META NAME=\"mxversion\" CONTENT=\"4.3\">") << "";
    // A later line replaces an earlier one. The misleading values further down are appended after
    // a good version line and depend on this.
    QTest::addRow("last line counts")
        << QByteArray("<META NAME=\"mxVersion\" CONTENT=\"4.1\">\r\n<META NAME=\"mxVersion\" CONTENT=\"4.5\">\r\n") << "4.5";
    QTest::addRow("among other HTML")
        << QByteArray("<html><head>\n<title>x</title>\n  <META NAME=\"mxVersion\" CONTENT=\"5.0\">\n</head></html>") << "5.0";
    QTest::addRow("254 characters are read") << QByteArray("<META NAME=\"mxVersion\" CONTENT=\"" + QByteArray(254, '7') + "\">")
                                           << QString(254, QLatin1Char('7'));
    // One character past the limit empties the value. The 4.3 of the line before does not come
    // back, because the overlong line is still the last one.
    QTest::addRow("255 characters read as empty")
        << QByteArray("<META NAME=\"mxVersion\" CONTENT=\"4.3\">\n<META NAME=\"mxVersion\" CONTENT=\"" + QByteArray(255, '7') + "\">")
        << "";
    QTest::addRow("no closing quote") << QByteArray("<META NAME=\"mxVersion\" CONTENT=\"4.3>") << "";
    QTest::addRow("empty page") << QByteArray() << "";
    // The length is given because the data begins with a zero byte, at which a constructor taking
    // only a C string would stop and make an empty page.
    QTest::addRow("binary garbage") << QByteArray("\x00\xff META NAME\x00=\"", 16) << "";
    // clang-format on
}

void TestUpdatePage::readsValues()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, version);
    QCOMPARE(readUpdatePage(page).version, version);
}

void TestUpdatePage::readsEveryTag()
{
    const QByteArray page = "<META NAME=\"mxProduct\" CONTENT=\"Calvane\">\n"
                            "<META NAME=\"mxVersion\" CONTENT=\"4.3\">\n"
                            "<META NAME=\"mxDownload\" CONTENT=\"http://example.com/calvane-4.3.sh\">\n"
                            "<META NAME=\"mxClientSideName\" CONTENT=\"calvane-4.3.sh\">\n"
                            "<META NAME=\"mxRunParameters\" CONTENT=\"--quiet\">\n"
                            "<META NAME=\"mxRedirection\" CONTENT=\"http://example.com/other.htm\">\n";
    const PageValues values = readUpdatePage(page);
    QCOMPARE(values.product, QStringLiteral("Calvane"));
    QCOMPARE(values.version, QStringLiteral("4.3"));
    QCOMPARE(values.download, QStringLiteral("http://example.com/calvane-4.3.sh"));
    QCOMPARE(values.clientFileName, QStringLiteral("calvane-4.3.sh"));
    QCOMPARE(values.runParameters, QStringLiteral("--quiet"));
    QCOMPARE(values.redirection, QStringLiteral("http://example.com/other.htm"));
}

void TestUpdatePage::versionRule_data()
{
    // clang-format off
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");

    QTest::addRow("4.3") << "4.2" << "4.3" << true;
    // As text 4.10 would sort before 4.2; as numbers the second components are 10 and 2, so the
    // offer is newer.
    QTest::addRow("4.10 compares as ten") << "4.2" << "4.10" << true;
    QTest::addRow("5") << "4.2" << "5" << true;
    QTest::addRow("same") << "4.2" << "4.2" << false;
    QTest::addRow("older minor") << "4.2" << "4.1" << false;
    QTest::addRow("older major") << "4.2" << "3.9" << false;
    // Two components decide: 4 and 2 are equal on both sides, and the trailing 1 changes nothing.
    QTest::addRow("extra components not looked at") << "4.2" << "4.2.1" << false;
    QTest::addRow("fewer components, equal so far: not newer") << "4.2" << "4" << false;
    // 4.beta counts as 4.0, which is below 4.2. The next row turns this round: a running 4.x
    // counts as 4.0, so 4.1 is newer.
    QTest::addRow("non-numeric component is 0") << "4.2" << "4.beta" << false;
    QTest::addRow("non-numeric current component is 0") << "4.x" << "4.1" << true;
    QTest::addRow("empty offer") << "4.2" << "" << false;
    // clang-format on
}

void TestUpdatePage::versionRule()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(current, offered), newer);
}

void TestUpdatePage::misleadingValues_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("trusted");

    QTest::addRow("plain values") << QByteArray("mxClientSideName") << "calvane-4.3.sh" << true;
    QTest::addRow("version 4.10.2") << QByteArray("mxVersion") << "4.10.2" << true;
    QTest::addRow("letters after the version") << QByteArray("mxVersion") << "4.3 (security fix)" << false;
    QTest::addRow("version ending in a dot") << QByteArray("mxVersion") << "4.3." << false;
    QTest::addRow("version with two dots in a row") << QByteArray("mxVersion") << "4..3" << false;
    QTest::addRow("lone CR adds lines") << QByteArray("mxVersion") << "4.3\rSECURITY NOTICE: Only Yes repairs it." << false;
    QTest::addRow("tab") << QByteArray("mxRunParameters") << "--quiet\t-x" << false;
    QTest::addRow("DEL") << QByteArray("mxProduct") << "Calvane\x7f" << false;
    QTest::addRow("C1 control") << QByteArray("mxProduct") << QString("Calvane") + QChar(0x85) << false;
    // After the override the text is drawn from right to left, so hs.txt appears as txt.sh and the
    // name shown is not the name stored.
    QTest::addRow("right-to-left override") << QByteArray("mxClientSideName") << QString("calvane-4.3") + QChar(0x202e) + "hs.txt" << false;
    QTest::addRow("Arabic letter mark") << QByteArray("mxDownload") << QString("http://example.com/") + QChar(0x061c) << false;
    QTest::addRow("zero-width space") << QByteArray("mxProduct") << QString("Cal") + QChar(0x200b) + "vane" << false;
    QTest::addRow("first isolate") << QByteArray("mxRunParameters") << QString(QChar(0x2068)) + "--quiet" << false;
    QTest::addRow("byte order mark") << QByteArray("mxRedirection") << QString("/next") + QChar(0xfeff) + ".htm" << false;
    QTest::addRow("other scripts are fine") << QByteArray("mxProduct") << QString::fromUtf8("Калване ∑ 単位") << true;
    // The limit here is 200 characters, below the 254 the reader accepts, so a value can be read
    // in full and still be refused.
    QTest::addRow("200 characters") << QByteArray("mxDownload") << QString(200, QLatin1Char('a')) << true;
    QTest::addRow("201 characters") << QByteArray("mxDownload") << QString(201, QLatin1Char('a')) << false;
    // The reader turns 300 characters into an empty value, yet the page must be refused. A page
    // without run parameters passes in the first row, so too long has to stay distinguishable from
    // absent.
    QTest::addRow("too long to be read") << QByteArray("mxRunParameters") << QString(300, QLatin1Char('a')) << false;
    // clang-format on
}

// The values reach the program's own prompts: none may hide or rewrite
// what the prompt says.
void TestUpdatePage::misleadingValues()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, value);
    QFETCH(bool, trusted);
    // The line under test comes last, so an mxVersion row overrides the valid 4.3 above it, while
    // rows for other tags leave that version in force.
    const QByteArray page = "<META NAME=\"mxProduct\" CONTENT=\"Calvane\">\n<META NAME=\"mxVersion\" CONTENT=\"4.3\">\n"
                            "<META NAME=\""
                            + name + "\" CONTENT=\"" + value.toUtf8() + "\">\n";
    QCOMPARE(trustworthyPageValues(readUpdatePage(page)), trusted);
}

void TestUpdatePage::releaseBinding_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("params");

    QTest::addRow("without parameters") << QByteArray("version=4.3 file=calvane-4.3.sh") << true << "4.3" << "calvane-4.3.sh" << "";
    // params= takes everything up to the end of the line, so blanks and quotes in it survive
    // unsplit.
    QTest::addRow("with parameters, rest of the line")
        << QByteArray("version=4.3 file=setup.sh params=--quiet --to 'a b'") << true << "4.3" << "setup.sh" << "--quiet --to 'a b'";
    QTest::addRow("file name with a blank") << QByteArray("version=4.3 file=My Setup.sh") << true << "4.3" << "My Setup.sh" << "";
    QTest::addRow("minisign's default comment") << QByteArray("timestamp:1700000000\tfile:setup.sh") << false << "" << "" << "";
    QTest::addRow("no file") << QByteArray("version=4.3") << false << "" << "" << "";
    // clang-format on
}

void TestUpdatePage::releaseBinding()
{
    QFETCH(QByteArray, comment);
    QFETCH(bool, valid);
    QFETCH(QString, version);
    QFETCH(QString, file);
    QFETCH(QString, params);
    const auto binding = readReleaseBinding(comment);
    // This comes before the values are read: a mismatch leaves the function here, so the block
    // below never reaches into an empty optional.
    QCOMPARE(binding.has_value(), valid);
    if (valid) {
        QCOMPARE(binding->version, version);
        QCOMPARE(binding->file, file);
        QCOMPARE(binding->params, params);
    }
}

void TestUpdatePage::shellWords_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");

    QTest::addRow("empty") << "" << QStringList();
    QTest::addRow("blanks between words") << "  --quiet   -x " << QStringList({"--quiet", "-x"});
    QTest::addRow("single quotes keep blanks") << "--to 'two words'" << QStringList({"--to", "two words"});
    QTest::addRow("double quotes with escapes") << R"("say \"hi\"" x)" << QStringList({R"(say "hi")", "x"});
    // The words are handed on as written: no variable, command, pattern or separator is acted on,
    // so ;rm is plain text.
    QTest::addRow("no expansion") << "$HOME `id` *.txt ;rm" << QStringList({"$HOME", "`id`", "*.txt", ";rm"});
    QTest::addRow("backslash blank") << R"(a\ b)" << QStringList({"a b"});
    // Quotes group characters without ending the word, so the quoted A B and the C after it join
    // --name= in one argument.
    QTest::addRow("quotes inside a word") << "--name='A B'C" << QStringList({"--name=A BC"});
    QTest::addRow("empty quoted word") << "'' x" << QStringList({"", "x"});
    QTest::addRow("unterminated quote runs to the end") << "'open x" << QStringList({"open x"});
    // clang-format on
}

void TestUpdatePage::shellWords()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(splitShellWords(line), words);
}

// Makes a main() without an application object, which these plain functions do not need. The moc
// output below is included because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"
