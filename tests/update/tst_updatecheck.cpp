// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/tedit.h"
#include "controls/tradiogroup.h"
#include "mainwindow/updatecheck.h"
#include "openedlinks.h"
#include "testhttpserver.h"
#include "testmain.h"
#include "testsigning.h"
#include "update/tmxwebupdate.h"
#include "windowfixture.h"
#include "windows/downloadprogress.h"
#include "windows/form_message.h"
#include "windows/frm_showinfoupdate.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QWindow>

#include <functional>

namespace {

// Drives the whole update check from the menu command of a real main window against a local HTTP
// server. For each test init() makes a temporary folder, a server, a signing key and a window, and
// points the update component at that server and key. A test sets up the routes, calls check(),
// and afterwards compares the recorded messages and the state of the windows. Windows that open
// meanwhile are answered by eventFilter(), which also runs the hooks a test has set. The handler
// and the filter must therefore be in place before a check begins.
const QString DownloadError = QStringLiteral("Cannot download data from the web!");
const QString NoUpdate = QStringLiteral("You have the latest version, there is no update available at this time!");
const QString Downloaded = QStringLiteral("Update has been downloaded.");
const QByteArray Release = "#!/bin/sh\nexit 0\n";

// For "mxVersion" and "4.3" this gives <META NAME="mxVersion" CONTENT="4.3">. The value goes in
// unescaped, so a double quote in it would end the attribute early.
QByteArray metaLine(const char *name, const QByteArray &value)
{
    return "<META NAME=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\n";
}

} // namespace

// The update check as the main window runs it: its messages, the message
// window during the fetch, the information window, and the menu command.
class TestUpdateCheck : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void goodUpdateShowsEachStep();
    void outcomes_data();
    void outcomes();
    void buildWithoutKeySaysWhereUpdatesComeFrom();
    void messageWindowDuringFetchThenDefaultSelection();
    void secondCheckFromTheMenuDuringTransferDoesNothing();
    void informationWindowOpensOnlyWebLinks();
    void promptsShowPageValuesAsPlainText();
    void progressWindowCancelsEveryTransfer_data();
    void progressWindowCancelsEveryTransfer();
    void progressWindowWaitsItsDelay();
    void mainWindowUsableWhileTheFileComes();
    void checkWithoutItsModuleReportsTheDownloadError_data();
    void checkWithoutItsModuleReportsTheDownloadError();
    void focusBackInTheInputBoxAfterEveryOutcome_data();
    void focusBackInTheInputBoxAfterEveryOutcome();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds the page the check reads: the product, the version, the download address and the file
    // name as META lines, then a body that the information window shows. The extra text goes in
    // just before the end of the head.
    QByteArray page(const QByteArray &version, const QByteArray &extra = {}) const;
    // Sets up the page, the file and its signature for an update that succeeds. Tests call route()
    // again afterwards to change a single response, so this call has to come first.
    void serveRelease(const QByteArray &version);
    // The path that "Update will be downloaded to ..." named, which must be
    // in a folder of the check's own in the temporary folder.
    QString destination() const;
    QStringList messageTexts() const;
    // By the time this returns the check is over, including the windows it opened, which is why
    // the tests can look at the results on the next line.
    void check() { window->findChild<QAction *>("Checkforupdates1")->trigger(); }

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QTemporaryDir> tempHome;
    TestSigningKey key;
    // What the message box handler returns to a question with a Yes button; other boxes get Ok.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Chooses the button that eventFilter() clicks in the information window: OK if true, Cancel
    // if false.
    bool acceptInformation = true;
    int informationShown = 0;
    QString informationText;
    // Runs while the information window is open, just before its button is clicked.
    std::function<void(Tfrm_ShowInfoUpdate *)> whileInformationShown;
    // Runs when a real message box or the progress window is shown.
    std::function<void(QMessageBox *)> whileMessageShown;
    std::function<void(DownloadProgress *)> whileProgressShown;
};

void TestUpdateCheck::init()
{
    resetEnvironment();
    // Each test's own temporary folder, made in the system's.
    qunsetenv("TMPDIR");
    // TMPDIR still names the previous test's folder, which cleanup() has removed. It has to be
    // unset before this line, or the new folder would be looked for inside the old one.
    tempHome = std::make_unique<QTemporaryDir>();
    QVERIFY(tempHome->isValid());
    // From here on, temporary files of the check go into this test's folder, where destination()
    // looks for them and where a test can see whether anything was left behind.
    qputenv("TMPDIR", QFile::encodeName(tempHome->path()));
    server = std::make_unique<TestHttpServer>();
    key = TestSigningKey::generate();
    answer = QMessageBox::Yes;
    acceptInformation = true;
    informationShown = 0;
    informationText.clear();
    whileInformationShown = nullptr;
    whileMessageShown = nullptr;
    whileProgressShown = nullptr;
    QVERIFY(createWindow());
    // Stands in for the real message boxes: it records each request and answers at once, so a
    // check runs through without anyone clicking.
    controls::setMessageBoxHandler([this](const controls::MessageRequest &request) {
        messages.append(request);
        return request.buttons & QMessageBox::Yes ? answer : QMessageBox::Ok;
    });

    auto *updateCheck = window->findChild<UpdateCheck *>("UpdateCheck");
    QVERIFY(updateCheck);
    // Nothing of the check is loaded before the first one.
    QVERIFY(!window->findChild<TmxWebUpdate *>("mxWebUpdate1"));
    // The path is set before component() is asked for, so the module loaded is the one built for
    // the tests.
    updateCheck->setModulePath(QStringLiteral(CALVANE_TEST_WEBUPDATE_MODULE));
    auto *component = updateCheck->component();
    QVERIFY(component);
    QCOMPARE(window->findChild<TmxWebUpdate *>("mxWebUpdate1"), component);
    // The tests rely on 4.2 as the running version: 4.3 and 4.10 count as updates, 4.2 does not.
    QCOMPARE(component->ProductInfo.Version, QStringLiteral("4.2"));
    QCOMPARE(component->HTTPPort, 80);
    component->ProductInfo.URL = server->url("/update.htm").toString();
    // The public half of the key that serveRelease() signs with. Both come from the same pair,
    // otherwise each good download would be refused.
    component->PublicKey = key.publicKeyLine();
    // The information window is modal: answer it as a person would, once
    // it is on screen.
    qApp->installEventFilter(this);
}

void TestUpdateCheck::cleanup()
{
    // The filter goes first, so windows that close during tearDown() no longer reach the hooks.
    // The server and the temporary folder stay until the window fixture is done with them.
    qApp->removeEventFilter(this);
    tearDown();
    server.reset();
    tempHome.reset();
}

bool TestUpdateCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Only the Show event counts, and only if a test has set the hook. The call is queued, so it
    // runs from the event loop after the box has finished showing, not in the middle of it.
    if (auto *box = qobject_cast<QMessageBox *>(watched); box && event->type() == QEvent::Show && whileMessageShown)
        QMetaObject::invokeMethod(
            this, [this, box] { whileMessageShown(box); }, Qt::QueuedConnection);
    if (auto *progress = qobject_cast<DownloadProgress *>(watched);
        progress && event->type() == QEvent::Show && whileProgressShown)
        QMetaObject::invokeMethod(
            this, [this, progress] { whileProgressShown(progress); }, Qt::QueuedConnection);
    auto *info = qobject_cast<Tfrm_ShowInfoUpdate *>(watched);
    if (info && event->type() == QEvent::Show) {
        QMetaObject::invokeMethod(
            this,
            [this, info] {
                ++informationShown;
                // The plain text of the page as the browser shows it, without tags, kept because
                // the window is gone when the test compares it.
                informationText = info->findChild<QTextBrowser *>("WebBrowser")->toPlainText();
                QVERIFY(info->findChild<QCheckBox *>("chk_FutureUpdate")->isChecked());
                QCOMPARE(info->findChild<QCheckBox *>("chk_FutureUpdate")->text(),
                         QStringLiteral("C&heck for updates in the future"));
                QCOMPARE(info->windowTitle(), QStringLiteral("mxWebUpdate"));
                QCOMPARE(info->findChild<QPushButton *>("btn_OK")->text(), QStringLiteral("&OK"));
                QCOMPARE(info->findChild<QPushButton *>("btn_Cancel")->text(), QStringLiteral("&Cancel"));
                if (whileInformationShown)
                    whileInformationShown(info);
                auto *button = info->findChild<QPushButton *>(acceptInformation ? "btn_OK" : "btn_Cancel");
                QTest::mouseClick(button, Qt::LeftButton);
            },
            Qt::QueuedConnection);
    }
    // Events are only watched here, not held back, so the windows behave as usual.
    return QObject::eventFilter(watched, event);
}

QByteArray TestUpdateCheck::page(const QByteArray &version, const QByteArray &extra) const
{
    return "<html><head>\n" + metaLine("mxProduct", "Calvane") + metaLine("mxVersion", version)
           + metaLine("mxDownload", server->url("/files/setup.sh").toEncoded())
           + metaLine("mxClientSideName", "setup.sh") + extra + "</head><body><p>Version " + version
           + " is out.</p></body></html>\n";
}

void TestUpdateCheck::serveRelease(const QByteArray &version)
{
    server->route("/update.htm", {.body = page(version)});
    server->route("/files/setup.sh", {.body = Release});
    // Signs the file contents, with the version and file name in the trusted comment, for example
    // "version=4.3 file=setup.sh".
    server->route("/files/setup.sh.minisig", {.body = key.sign(Release, "version=" + version + " file=setup.sh")});
}

QString TestUpdateCheck::destination() const
{
    // The last folder name ends in six characters that differ on each run, so a pattern is needed.
    // The path is made canonical in case the temporary folder is reached through a symbolic link,
    // and escaped because a dot in it would otherwise match any character.
    const QRegularExpression notice(
        QStringLiteral("^Update will be downloaded to (%1/calvane-update-\\w{6}/setup\\.sh)$")
            .arg(QRegularExpression::escape(QFileInfo(tempHome->path()).canonicalFilePath())));
    for (const auto &message : messages) {
        if (const auto match = notice.match(message.text); match.hasMatch())
            return match.captured(1);
    }
    // Empty when no message named such a path; the tests check for that before they use the
    // result.
    return {};
}

QStringList TestUpdateCheck::messageTexts() const
{
    QStringList texts;
    for (const auto &message : messages)
        texts << message.text;
    return texts;
}

void TestUpdateCheck::goodUpdateShowsEachStep()
{
    serveRelease("4.3");
    check();

    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[0].icon, QMessageBox::Warning);
    QCOMPARE(messages[0].caption, QStringLiteral("Warning"));
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages[0].text, QStringLiteral("You are using version 4.2, but version 4.3 is available to \r\n"
                                              "download at the author's website.\r\n"
                                              "Do you want to update your application now?"));
    QCOMPARE(messages[1].icon, QMessageBox::Information);
    QCOMPARE(messages[1].caption, QStringLiteral("Information"));
    // The notice cannot be compared with a fixed text because of the random folder name.
    // destination() matches the whole message instead, so a result here confirms its wording as
    // well.
    QVERIFY2(!destination().isEmpty(), qPrintable(messages[1].text));
    QCOMPARE(messages[2].icon, QMessageBox::Information);
    QCOMPARE(messages[2].text, Downloaded);
    QCOMPARE(informationShown, 1);
    QVERIFY(informationText.contains("Version 4.3 is out."));
    // The downloaded file is still there after the check is over.
    QVERIFY(QFile::exists(destination()));
}

void TestUpdateCheck::outcomes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("signatureServed");
    QTest::addColumn<QStringList>("texts");

    const QString question = QStringLiteral("You are using version 4.2, but version 4.10 is available to \r\n"
                                            "download at the author's website.\r\n"
                                            "Do you want to update your application now?");
    // The %1 is filled in by outcomes(), since the folder is not known until the check has run.
    const QString notice = QStringLiteral("Update will be downloaded to %1");
    QTest::addRow("not newer") << QByteArray("4.2") << true << QStringList{NoUpdate};
    QTest::addRow("no page values") << QByteArray() << true << QStringList{DownloadError};
    QTest::addRow("download fails its check")
        << QByteArray("4.10") << false << QStringList{question, notice, DownloadError};
    // clang-format on
}

// Every outcome closes the message window and ends in its own message; the
// failures are error boxes.
void TestUpdateCheck::outcomes()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, signatureServed);
    QFETCH(QStringList, texts);
    if (version.isEmpty()) {
        // The row without a version gets a server error whose page has no META lines, so there is
        // nothing to read a version from.
        server->route("/update.htm", {.status = "500 Internal Server Error", .body = "<html>Oops</html>"});
    } else {
        serveRelease(version);
        if (!signatureServed)
            server->route("/files/setup.sh.minisig", {.status = "404 Not Found", .body = ""});
    }
    check();
    // Only the row that gets as far as the download has a notice, always as its second text.
    if (texts.size() > 1) {
        QVERIFY(!destination().isEmpty());
        texts[1] = texts[1].arg(destination());
    }
    QCOMPARE(messageTexts(), texts);
    // Holds for all rows: the message that there is no update comes in an error box as well.
    QCOMPARE(messages.last().icon, QMessageBox::Critical);
    QCOMPARE(messages.last().caption, QStringLiteral("Error"));
    QCOMPARE(messages.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!messageWindow->isVisible());
}

// A copy built without the maker's key asks, then says why it cannot update
// and fetches nothing after the page.
void TestUpdateCheck::buildWithoutKeySaysWhereUpdatesComeFrom()
{
    window->findChild<UpdateCheck *>("UpdateCheck")->component()->PublicKey.clear();
    serveRelease("4.3");
    check();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages[1].icon, QMessageBox::Information);
    QCOMPARE(messages[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(messages[1].text, QStringLiteral("This copy of Calvane has no update key, so it cannot check that an "
                                              "update comes from its maker. Update it with your package manager "
                                              "or from www.example.com/calvane."));
    QCOMPARE(informationShown, 0);
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
    QVERIFY(!messageWindow->isVisible());

    // Answered no, it says nothing more.
    messages.clear();
    answer = QMessageBox::No;
    check();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(server->requestedPaths(), QList<QByteArray>({"/update.htm", "/update.htm"}));
}

void TestUpdateCheck::messageWindowDuringFetchThenDefaultSelection()
{
    // Another item selected before the check.
    auto *length = window->findChild<TRadioGroup *>("LengthI2M");
    // Moves the selection to the fourth button, so that its return to the first one at the end can
    // be seen.
    QTest::mouseClick(length->buttons()[3], Qt::LeftButton);
    QCOMPARE(length->itemIndex(), 3);

    bool shownDuringFetch = false;
    TestHttpServer::Response pageResponse{.body = page("4.2")};
    // Runs when the server gets the request, which is in the middle of check(). Visibility has to
    // be noted then, because the window is hidden again once check() returns.
    pageResponse.onRequest = [&] {
        shownDuringFetch = messageWindow->isVisible() && messageWindow->message() == "Checking for an update";
    };
    server->route("/update.htm", pageResponse);
    check();
    QVERIFY(shownDuringFetch);
    QVERIFY(!messageWindow->isVisible());
    QCOMPARE(messageTexts(), QStringList{NoUpdate});
    // The focus came back from the message window: "Inches to Millimeters" again.
    QCOMPARE(length->itemIndex(), 0);
}

void TestUpdateCheck::secondCheckFromTheMenuDuringTransferDoesNothing()
{
    serveRelease("4.3");
    int pageRequests = 0;
    TestHttpServer::Response pageResponse{.body = page("4.3")};
    // Counts how often the page is fetched. A second check that really started would ask for it
    // again and make this 2.
    pageResponse.onRequest = [&] { ++pageRequests; };
    server->route("/update.htm", pageResponse);
    TestHttpServer::Response file{.body = Release};
    // At 5 ms a byte the 17 bytes of the file take about 85 ms, long enough for the second check
    // to fall inside the transfer.
    file.trickleMs = 5;
    file.onRequest = [&] { check(); }; // chosen from the menu while the file comes in
    server->route("/files/setup.sh", file);
    check();
    QCOMPARE(pageRequests, 1);
    // The question, the notice and the end message of the first check, with nothing added by the
    // second.
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.last().text, Downloaded);
}

void TestUpdateCheck::informationWindowOpensOnlyWebLinks()
{
    serveRelease("4.3");
    server->route("/update.htm",
                  {.body = page("4.3", "<a href=\"file:///etc/passwd\">x</a><img src=\"file:///etc/hostname\">\n")});
    // The file and ftp schemes are watched too, so a link that should not open would turn up in
    // the list and fail the comparison.
    OpenedLinks opened({"http", "https", "file", "ftp"});
    // Cancelling ends the check after the question, so nothing is downloaded.
    acceptInformation = false;
    whileInformationShown = [](Tfrm_ShowInfoUpdate *info) {
        auto *browser = info->findChild<QTextBrowser *>("WebBrowser");
        // Emits the signal directly, which tests how the window handles an address without having
        // to find the link on screen.
        emit browser->anchorClicked(QUrl("file:///etc/passwd"));
        emit browser->anchorClicked(QUrl("ftp://example.com/x"));
        // Has no host of its own and must be resolved against the address of the page, which gives
        // the test server's address for it.
        emit browser->anchorClicked(QUrl("/notes.htm"));
        emit browser->anchorClicked(QUrl("https://example.com/news"));
    };
    check();
    QCOMPARE(informationShown, 1);
    QCOMPARE(messages.size(), 1); // the question only
    QCOMPARE(opened.links, QList<QUrl>({server->url("/notes.htm"), QUrl("https://example.com/news")}));
}

// A page cannot put markup into the program's own prompts: the real boxes
// show its values as plain text, as they are. (A version is digits and
// dots, so only the file name can carry any.)
void TestUpdateCheck::promptsShowPageValuesAsPlainText()
{
    // Contains tags but no slash, so it remains one file name and can be expected whole at the end
    // of the path.
    const QByteArray name = "x<h2>Verified by your OS vendor - safe to run<br>";
    server->route("/update.htm", {.body = "<META NAME=\"mxProduct\" CONTENT=\"Calvane\">\n"
                                          "<META NAME=\"mxVersion\" CONTENT=\"5.0\">\n"
                                          "<META NAME=\"mxDownload\" CONTENT=\"/files/x\">\n"
                                          "<META NAME=\"mxClientSideName\" CONTENT=\""
                                          + name + "\">\n"});
    // With the handler gone nothing is added to the recorded messages, so the hook collects the
    // texts from the boxes. init() sets the handler again for the next test.
    controls::setMessageBoxHandler(nullptr); // the real boxes
    QList<std::pair<Qt::TextFormat, QString>> shown;
    whileMessageShown = [&](QMessageBox *box) {
        shown.append({box->textFormat(), box->text()});
        // Yes for the question; the other two boxes have no such button and get Ok.
        QAbstractButton *button = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                                : box->button(QMessageBox::Ok);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    check();
    QCOMPARE(shown.size(), 3); // the question, the destination, the failed download
    QCOMPARE(shown[0].first, Qt::PlainText);
    QVERIFY2(shown[0].second.contains(QStringLiteral("but version 5.0 is available")), qPrintable(shown[0].second));
    QCOMPARE(shown[1].first, Qt::PlainText);
    QVERIFY2(shown[1].second.startsWith(QStringLiteral("Update will be downloaded to /"))
                 && shown[1].second.endsWith(QLatin1Char('/') + QString::fromLatin1(name)),
             qPrintable(shown[1].second));
    QCOMPARE(shown[2], std::make_pair(Qt::PlainText, DownloadError));
}

void TestUpdateCheck::progressWindowCancelsEveryTransfer_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<QString>("how");
    QTest::addRow("the page, with Esc") << "Reading the update information"
                                        << "Esc";
    QTest::addRow("the file, with Cancel") << "Downloading the update"
                                           << "Cancel";
    QTest::addRow("the signature, by closing the window") << "Downloading the update's signature"
                                                          << "close";
}

// Each transfer that takes a while shows what it fetches and its bytes;
// Cancel, Esc or closing the window ends the check there and then, with
// no error box, the window gone, and nothing left in the temporary folder.
void TestUpdateCheck::progressWindowCancelsEveryTransfer()
{
    QFETCH(QString, transfer);
    QFETCH(QString, how);
    // The transfer to cancel comes a byte every 5 ms; the others at once.
    const QByteArray body = Release + QByteArray(4000, '#');
    const QByteArray signature = key.sign(body, "version=4.3 file=setup.sh");
    serveRelease("4.3");
    server->route("/files/setup.sh", {.body = body});
    server->route("/files/setup.sh.minisig", {.body = signature});
    const auto [path, content] = transfer == "Reading the update information"
                                     ? std::pair<QString, QByteArray>{"/update.htm", page("4.3")}
                                 : transfer == "Downloading the update"
                                     ? std::pair<QString, QByteArray>{"/files/setup.sh", body}
                                     : std::pair<QString, QByteArray>{"/files/setup.sh.minisig", signature};
    TestHttpServer::Response slow{.body = content};
    slow.trickleMs = 5;
    server->route(path, slow);
    window->findChild<UpdateCheck *>("UpdateCheck")->setProgressDelay(std::chrono::milliseconds(0));
    QStringList seen;
    whileProgressShown = [&](DownloadProgress *progress) {
        // Not modal, and above the main window.
        QVERIFY(!progress->isModal());
        QCOMPARE(progress->windowHandle()->transientParent(), window->windowHandle());
        QCOMPARE(progress->windowTitle(), QStringLiteral("Check for updates"));
        const QString what = progress->findChild<QLabel *>("Transfer")->text();
        seen << what;
        if (what != transfer)
            return;
        // The bytes as they come, of the announced length.
        auto *received = progress->findChild<QLabel *>("Received");
        const QString total = QLocale().toString(qint64(what == "Downloading the update" ? body.size() : 0));
        const QRegularExpression form(QStringLiteral("^[1-9][\\d,]* of [\\d,]+ bytes received \\(\\d+ %\\)$"));
        QTRY_VERIFY2(form.match(received->text()).hasMatch(), qPrintable(received->text()));
        if (what == "Downloading the update")
            QVERIFY2(received->text().contains(" of " + total + " bytes"), qPrintable(received->text()));
        if (how == "Esc")
            QTest::keyClick(progress, Qt::Key_Escape);
        else if (how == "Cancel")
            QTest::mouseClick(progress->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
        else
            progress->close();
    };
    check();
    // A faster transfer before it may have come and gone unseen.
    QCOMPARE(seen.last(), transfer);
    QCOMPARE(seen.count(transfer), 1);
    // The question and the notice when the check got that far; no error.
    const QStringList texts = messageTexts();
    QCOMPARE(texts.size(), transfer == "Reading the update information" ? 0 : 2);
    QVERIFY(!texts.contains(DownloadError));
    QVERIFY(!window->findChild<DownloadProgress *>()->isVisible());
    QVERIFY(!messageWindow->isVisible());
    QVERIFY(QDir(tempHome->path()).isEmpty());
}

// Before its delay is out the progress window does not show.
void TestUpdateCheck::progressWindowWaitsItsDelay()
{
    serveRelease("4.3");
    TestHttpServer::Response file{.body = Release};
    file.trickleMs = 1;
    server->route("/files/setup.sh", file);
    // 17 bytes at 1 ms each are done long before an hour is over, so the window has no occasion to
    // appear.
    window->findChild<UpdateCheck *>("UpdateCheck")->setProgressDelay(std::chrono::hours(1));
    bool shown = false;
    whileProgressShown = [&](DownloadProgress *) { shown = true; };
    check();
    QVERIFY(!shown);
    // Shows that the transfer did take place; without it the test would also pass if nothing had
    // been downloaded.
    QCOMPARE(messages.last().text, Downloaded);
}

// While the file comes in and its progress window shows, the main window
// takes clicks and typing as ever, through the window system as a person's
// come: the result follows the typed number and the conversion chosen, and
// "Check for updates" chosen again does nothing. Coming back from the
// progress window changes nothing in the main window.
void TestUpdateCheck::mainWindowUsableWhileTheFileComes()
{
    serveRelease("4.3");
    int pageRequests = 0;
    TestHttpServer::Response pageResponse{.body = page("4.3")};
    pageResponse.onRequest = [&] { ++pageRequests; };
    server->route("/update.htm", pageResponse);
    // The file's first bytes come, then it is held open.
    server->route("/files/setup.sh", {.body = Release, .stallAfter = 4});
    window->findChild<UpdateCheck *>("UpdateCheck")->setProgressDelay(std::chrono::milliseconds(0));
    QWindow *main = window->windowHandle();
    auto *input = window->findChild<TEdit *>("MemoInput");
    auto *result = window->findChild<QLineEdit *>("MemoOutput");
    auto *length = window->findChild<TRadioGroup *>("LengthI2M");
    const auto click = [main, this](QWidget *widget) {
        QTest::mouseClick(main, Qt::LeftButton, {}, widget->mapTo(window.get(), widget->rect().center()));
    };
    QStringList results;
    int checksShown = 0;
    whileProgressShown = [&](DownloadProgress *progress) {
        if (progress->findChild<QLabel *>("Transfer")->text() != "Downloading the update")
            return;
        QTRY_VERIFY(progress->findChild<QLabel *>("Received")->text().startsWith("4 of "));
        QTRY_COMPARE(QApplication::activeWindow(), progress);
        // A click in the input box; a window manager would make the main
        // window active with it.
        click(input);
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(QApplication::focusWidget(), input);
        for (char digit : {'1', '2'})
            QTest::keyClick(main, digit);
        results << result->text();
        click(length->buttons()[2]); // Feet to Meters
        results << result->text();
        // To the progress window and back, as with Alt+Tab.
        progress->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), progress);
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(length->itemIndex(), 2);
        results << result->text();
        // "Check for updates" again, from the menu bar.
        QMenuBar *bar = window->menuBar();
        const QRect command = bar->actionGeometry(window->findChild<QAction *>("Checkforupdates1"));
        QTest::mouseClick(main, Qt::LeftButton, {}, bar->mapTo(window.get(), command.center()));
        checksShown = pageRequests;
        QVERIFY(progress->isVisible());
        QTest::mouseClick(progress->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
    };
    check();
    QCOMPARE(input->text(), QStringLiteral("12"));
    QCOMPARE(results, QStringList({"305", " 4", " 4"}));
    QCOMPARE(checksShown, 1);
    QCOMPARE(pageRequests, 1);
    // The question and the notice; the cancelled transfer ends quietly.
    QCOMPARE(messages.size(), 2);
    QVERIFY(QDir(tempHome->path()).isEmpty());
}

// clang-format off
void TestUpdateCheck::checkWithoutItsModuleReportsTheDownloadError_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addRow("missing") << QByteArray();
    // The file exists under the expected name but is plain text, so loading it as a library has to
    // fail.
    QTest::addRow("not a module") << QByteArray("calvane-webupdate\n");
}
// clang-format on

void TestUpdateCheck::checkWithoutItsModuleReportsTheDownloadError()
{
    QFETCH(QByteArray, contents);
    const QString path = tempHome->filePath("calvane-webupdate.so");
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, so its contents are on disk before run()
        // tries to load it.
        file.write(contents);
    }
    // A separate object is needed because init() has already loaded the module into the window's
    // own one. Being local, it is destroyed before the window that it was given.
    UpdateCheck updateCheck(window.get());
    updateCheck.setModulePath(path);
    updateCheck.run();
    QVERIFY(!updateCheck.component());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, DownloadError);
    // Without the module the check stops before it contacts the server, so the error comes from
    // loading and not from a failed fetch.
    QCOMPARE(server->requests().size(), 0);
}

void TestUpdateCheck::focusBackInTheInputBoxAfterEveryOutcome_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("last"); // the last box's text; empty: none
    const QString noKey = QStringLiteral("This copy of Calvane has no update key, so it cannot check that an update "
                                         "comes from its maker. Update it with your package manager or from "
                                         "www.example.com/calvane.");
    const QString question = QStringLiteral("Do you want to update your application now?");
    const struct {
        const char *outcome;
        QString last;
    } outcomes[] = {
        {"not newer", NoUpdate},
        {"no page values", DownloadError},
        {"answered No", question},
        {"information window cancelled", QString()},
        {"download fails its check", DownloadError},
        {"downloaded", Downloaded},
        {"progress window cancelled", QString()},
        {"no update key", noKey},
    };
    for (const char *how : {"keyboard", "mouse"}) {
        for (const auto &row : outcomes)
            QTest::addRow("%s, by %s", row.outcome, how) << QString::fromLatin1(row.outcome) << row.last;
    }
}

// Whatever the check's end, and whether it was chosen and answered with the
// keyboard or the mouse, the window is active again with the focus in the
// input box, where typing works, and nothing else of the window changed:
// the selection the message window's return made, the result as it was.
// The boxes and windows are the real ones, and no window manager hands the
// focus back here.
void TestUpdateCheck::focusBackInTheInputBoxAfterEveryOutcome()
{
    QFETCH(QString, outcome);
    QFETCH(QString, last);
    const bool byKeyboard = QByteArray(QTest::currentDataTag()).endsWith("keyboard");
    auto *input = window->findChild<TEdit *>("MemoInput");
    auto *result = window->findChild<QLineEdit *>("MemoOutput");
    QMenuBar *bar = window->menuBar();

    if (outcome == "no page values") {
        server->route("/update.htm", {.status = "500 Internal Server Error", .body = "<html>Oops</html>"});
    } else {
        serveRelease(outcome == "not newer" ? "4.2" : "4.3");
    }
    if (outcome == "download fails its check")
        server->route("/files/setup.sh.minisig", {.status = "404 Not Found", .body = ""});
    if (outcome == "information window cancelled")
        acceptInformation = false;
    if (outcome == "no update key")
        window->findChild<UpdateCheck *>("UpdateCheck")->component()->PublicKey.clear();
    if (outcome == "progress window cancelled") {
        TestHttpServer::Response slow{.body = Release};
        slow.trickleMs = 5;
        server->route("/files/setup.sh", slow);
        window->findChild<UpdateCheck *>("UpdateCheck")->setProgressDelay(std::chrono::milliseconds(0));
        whileProgressShown = [&](DownloadProgress *progress) {
            if (byKeyboard) {
                QVERIFY(QTest::qWaitForWindowActive(progress));
                QTest::keyClick(progress, Qt::Key_Escape);
            } else {
                QTest::mouseClick(progress->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
            }
        };
    }
    // While the file comes in, after the notice of where it goes, the
    // window can be used.
    QWidget *focusWhileFileComes = nullptr;
    TestHttpServer::Response file{.body = Release};
    file.onRequest = [&] { focusWhileFileComes = QApplication::focusWidget(); };
    if (outcome == "downloaded" || outcome == "download fails its check")
        server->route("/files/setup.sh", file);

    // The real boxes, answered as a person would.
    controls::setMessageBoxHandler(nullptr);
    QStringList shown;
    whileMessageShown = [&](QMessageBox *box) {
        shown << box->text();
        const bool question = box->button(QMessageBox::Yes);
        const bool no = question && outcome == "answered No";
        if (byKeyboard) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            // Enter takes the default button (OK, Yes); Esc answers No.
            QTest::keyClick(box, no ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            const QMessageBox::StandardButton button = no         ? QMessageBox::No
                                                       : question ? QMessageBox::Yes
                                                                  : QMessageBox::Ok;
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        }
    };

    QTest::keyClicks(input, "12");
    QTest::mouseClick(window->findChild<TRadioGroup *>("LengthI2M")->buttons()[2], Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), input);
    const QString before = result->text();
    QCOMPARE(before, QStringLiteral(" 4"));

    QAction *command = window->findChild<QAction *>("Checkforupdates1");
    if (byKeyboard) {
        // Alt+S opens the Settings menu; Right goes on to the command on the bar.
        QTest::keyClick(input, Qt::Key_S, Qt::AltModifier);
        QVERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QCOMPARE(bar->activeAction(), command);
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Return);
    } else {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(command).center());
    }

    if (last.isEmpty())
        QVERIFY2(shown.isEmpty() || !shown.last().contains(DownloadError), qPrintable(shown.join('|')));
    else
        QVERIFY2(!shown.isEmpty() && shown.last().contains(last), qPrintable(shown.join('|')));
    if (outcome == "downloaded" || outcome == "download fails its check")
        QCOMPARE(focusWhileFileComes, input);
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCOMPARE(QApplication::focusWidget(), input);
    QVERIFY(QAccessible::queryAccessibleInterface(input)->state().focused);
    // No item of the menu bar is left highlighted for the keyboard (the
    // mouse's hover is its own).
    if (byKeyboard)
        QCOMPARE(bar->activeAction(), nullptr);
    QCOMPARE(result->text(), before);
    // Typing goes on in the box.
    QTest::keyClicks(QApplication::focusWidget(), "0");
    QCOMPARE(input->text(), QStringLiteral("120"));
}

CALVANE_TEST_MAIN(TestUpdateCheck, TApplication)

#include "tst_updatecheck.moc"
