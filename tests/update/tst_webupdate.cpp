#include "app/application.h"
#include "controls/tradiogroup.h"
#include "testhttpserver.h"
#include "testsigning.h"
#include "update/frm_showinfoupdate.h"
#include "update/tmxwebupdate.h"
#include "openedlinks.h"
#include "windowfixture.h"
#include "windows/form_message.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>

namespace {

const QString DownloadError = QStringLiteral("Cannot download data from the web!");
const QString NoUpdate = QStringLiteral("You have the latest version, there is no update available at this time!");
const QString Downloaded = QStringLiteral("Update has been downloaded.");

// A release script that records the arguments it was started with.
const QByteArray Release = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
const QByteArray Parameters = "--quiet 'two words'";

QByteArray metaLine(const char *name, const QByteArray &value)
{
    return "<META NAME=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\n";
}

} // namespace

class TestWebUpdate : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void goodUpdateIsDownloadedVerifiedAndStarted();
    void versions_data();
    void versions();
    void answeringNoEndsQuietly();
    void cancelInInformationWindowEndsQuietly();
    void lastVersionLineCounts();
    void forwardingChainShowsTheLastPage();
    void failures_data();
    void failures();
    void fileAlreadyThereIsNotTouched();
    void secondCheckDuringTransferDoesNothing();
    void messageWindowDuringFetchThenDefaultSelection();
    void informationWindowOpensOnlyWebLinks();

private:
    struct Offer {
        QByteArray version = "4.3";
        QByteArray download;
        QByteArray clientName = "setup.sh";
        QByteArray parameters = Parameters;
        QByteArray extra; // more lines for the page
    };
    QByteArray page(const Offer &offer) const;
    void serveRelease(const Offer &offer, const QByteArray &signedComment);
    QString destination() const { return QDir(tempHome->path()).filePath("setup.sh"); }
    QStringList messageTexts() const;
    bool check() { return component->CheckForUpdates(); }

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QTemporaryDir> tempHome;
    TestSigningKey key;
    TmxWebUpdate *component = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    bool acceptInformation = true;
    int informationShown = 0;
    QString informationText;
    QTimer informationAnswerer;
    std::function<void(Tfrm_ShowInfoUpdate *)> whileInformationShown;
};


void TestWebUpdate::init()
{
    resetEnvironment();
    tempHome = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", tempHome->path().toLocal8Bit());
    server = std::make_unique<TestHttpServer>();
    key = TestSigningKey::generate();
    answer = QMessageBox::Yes;
    acceptInformation = true;
    informationShown = 0;
    informationText.clear();
    whileInformationShown = nullptr;
    QVERIFY(createWindow());
    controls::setMessageBoxHandler([this](const controls::MessageRequest &request) {
        messages.append(request);
        return request.buttons & QMessageBox::Yes ? answer : QMessageBox::Ok;
    });

    component = window->findChild<TmxWebUpdate *>("mxWebUpdate1");
    QVERIFY(component);
    QCOMPARE(component->ProductInfo.Version, QStringLiteral("4.2"));
    QCOMPARE(component->HTTPPort, 80);
    component->ProductInfo.URL = server->url("/update.htm").toString();
    component->PublicKey = key.publicKeyLine();
    component->Limits.silence = std::chrono::milliseconds(1000);
    component->Limits.transfer = std::chrono::milliseconds(3000);

    // The information window is modal: answer it as a person would.
    connect(&informationAnswerer, &QTimer::timeout, this, [this] {
        auto *info = qobject_cast<Tfrm_ShowInfoUpdate *>(QApplication::activeModalWidget());
        if (!info || !info->isVisible())
            return;
        ++informationShown;
        informationText = info->findChild<QTextBrowser *>("WebBrowser")->toPlainText();
        QVERIFY(info->findChild<QCheckBox *>("chk_FutureUpdate")->isChecked());
        QCOMPARE(info->windowTitle(), QStringLiteral("mxWebUpdate"));
        QCOMPARE(info->findChild<QPushButton *>("btn_OK")->text(), QStringLiteral("&OK"));
        if (whileInformationShown)
            whileInformationShown(info);
        auto *button = info->findChild<QPushButton *>(acceptInformation ? "btn_OK" : "btn_Cancel");
        QTest::mouseClick(button, Qt::LeftButton);
    });
    informationAnswerer.start(20);
}

void TestWebUpdate::cleanup()
{
    informationAnswerer.stop();
    informationAnswerer.disconnect();
    tearDown();
    server.reset();
    tempHome.reset();
}

QByteArray TestWebUpdate::page(const Offer &offer) const
{
    const QByteArray download = offer.download.isNull() ? server->url("/files/setup.sh").toEncoded() : offer.download;
    return "<html><head><title>Calvane update</title>\n" + metaLine("mxProduct", "Calvane")
           + metaLine("mxVersion", offer.version) + metaLine("mxDownload", download)
           + metaLine("mxClientSideName", offer.clientName) + metaLine("mxRunParameters", offer.parameters)
           + offer.extra + "</head><body><p>Version " + offer.version + " is out.</p></body></html>\n";
}

void TestWebUpdate::serveRelease(const Offer &offer, const QByteArray &signedComment)
{
    server->route("/update.htm", {.body = page(offer)});
    server->route("/files/setup.sh", {.body = Release});
    server->route("/files/setup.sh.minisig", {.body = key.sign(Release, signedComment)});
}

QStringList TestWebUpdate::messageTexts() const
{
    QStringList texts;
    for (const auto &message : messages)
        texts << message.text;
    return texts;
}

void TestWebUpdate::goodUpdateIsDownloadedVerifiedAndStarted()
{
    serveRelease({}, "version=4.3 file=setup.sh params=" + Parameters);
    QVERIFY(check());

    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[0].icon, QMessageBox::Warning);
    QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(messages[1].icon, QMessageBox::Information);
    QCOMPARE(messages[1].text, QStringLiteral("Update will be downloaded to %1").arg(destination()));
    QCOMPARE(messages[2].icon, QMessageBox::Information);
    QCOMPARE(messages[2].text, Downloaded);
    QCOMPARE(informationShown, 1);
    QVERIFY(informationText.contains("Version 4.3 is out."));

    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Release);
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    // Started with its parameters as separate words, no shell in between.
    QFile arguments(destination() + ".args");
    QTRY_VERIFY(arguments.exists() && arguments.size() > 0);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(arguments.readAll(), QByteArray("--quiet\ntwo words\n"));

    QCOMPARE(server->requestedPaths(),
             QList<QByteArray>({"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"}));
    for (const QByteArray &request : server->requests()) {
        QVERIFY(request.startsWith("GET "));
        QVERIFY(request.contains("\r\nAccept-Encoding: identity"));
        QVERIFY(request.contains("\r\nCache-Control: no-cache"));
    }
}

void TestWebUpdate::versions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("message");

    QTest::addRow("4.2 is the running one") << QByteArray("4.2") << NoUpdate;
    QTest::addRow("4.2.1 is not newer") << QByteArray("4.2.1") << NoUpdate;
    QTest::addRow("4.1 is older") << QByteArray("4.1") << NoUpdate;
    QTest::addRow("4.10 is newer")
        << QByteArray("4.10")
        << QStringLiteral("You are using version 4.2, but version 4.10 is available to \r\n"
                          "download at the author's website.\r\nDo you want to update your application now?");
}

void TestWebUpdate::versions()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, message);
    answer = QMessageBox::No;
    Offer offer;
    offer.version = version;
    server->route("/update.htm", {.body = page(offer)});
    QVERIFY(!check());
    QCOMPARE(messageTexts(), QStringList{message});
    QCOMPARE(messages[0].icon, message == NoUpdate ? QMessageBox::Critical : QMessageBox::Warning);
    QCOMPARE(messages[0].caption, message == NoUpdate ? QStringLiteral("Error") : QStringLiteral("Warning"));
}

void TestWebUpdate::answeringNoEndsQuietly()
{
    answer = QMessageBox::No;
    serveRelease({}, "version=4.3 file=setup.sh params=" + Parameters);
    QVERIFY(!check());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(informationShown, 0);
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
}

void TestWebUpdate::cancelInInformationWindowEndsQuietly()
{
    acceptInformation = false;
    serveRelease({}, "version=4.3 file=setup.sh params=" + Parameters);
    QVERIFY(!check());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(informationShown, 1);
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
    QVERIFY(QDir(tempHome->path()).isEmpty());
}

void TestWebUpdate::lastVersionLineCounts()
{
    answer = QMessageBox::No;
    Offer offer;
    offer.version = "4.1";
    offer.extra = metaLine("mxVersion", "4.7");
    server->route("/update.htm", {.body = page(offer)});
    QVERIFY(!check());
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].text.contains("but version 4.7 is available"));
}

void TestWebUpdate::forwardingChainShowsTheLastPage()
{
    server->route("/update.htm", {.body = metaLine("mxRedirection", server->url("/second.htm").toEncoded())});
    server->route("/second.htm", {.body = metaLine("mxVersion", "9.9") + metaLine("mxRedirection", "/third.htm")});
    Offer offer;
    offer.version = "4.3";
    server->route("/third.htm", {.body = page(offer)});
    server->route("/files/setup.sh", {.body = Release});
    server->route("/files/setup.sh.minisig", {.body = key.sign(Release, "version=4.3 file=setup.sh params=" + Parameters)});
    QVERIFY(check());
    QVERIFY(messages[0].text.contains("but version 4.3 is available"));
    QVERIFY(informationText.contains("Version 4.3 is out."));
}

enum class Stage { Page, BeforeNotice, Download };
Q_DECLARE_METATYPE(Stage)

enum class Failure {
    NoServer, NeverAnswers, ErrorPage, SmallLetters, ForwardingLoop, TooManyForwardings, HugePage, LongValue,
    ForwardingToFile, DownloadFromFile, EmptyName, DotDotName, ParentDirectoryName, AbsoluteName, DriveName,
    NoLength, TwoLengths, Gzip, BodyShorter, BodyLonger, Trickle, CutMidBody, NoSignature, OtherKey,
    OtherBytes, TamperedComment, OldReleaseAsNew, OtherParameters, UnboundComment
};
Q_DECLARE_METATYPE(Failure)

void TestWebUpdate::failures_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Stage>("stage");

    QTest::addRow("no server") << Failure::NoServer << Stage::Page;
    QTest::addRow("server never answers") << Failure::NeverAnswers << Stage::Page;
    QTest::addRow("error page without the values") << Failure::ErrorPage << Stage::Page;
    QTest::addRow("META NAME in small letters") << Failure::SmallLetters << Stage::Page;
    QTest::addRow("forwarding loop") << Failure::ForwardingLoop << Stage::Page;
    QTest::addRow("nine forwardings") << Failure::TooManyForwardings << Stage::Page;
    QTest::addRow("2 MiB page") << Failure::HugePage << Stage::Page;
    QTest::addRow("255-character version") << Failure::LongValue << Stage::Page;
    QTest::addRow("forwarding to file:") << Failure::ForwardingToFile << Stage::Page;
    QTest::addRow("download from file:") << Failure::DownloadFromFile << Stage::BeforeNotice;
    QTest::addRow("empty client-side name") << Failure::EmptyName << Stage::BeforeNotice;
    QTest::addRow("client-side name ..") << Failure::DotDotName << Stage::BeforeNotice;
    QTest::addRow("client-side name with ../") << Failure::ParentDirectoryName << Stage::Download;
    QTest::addRow("absolute client-side name") << Failure::AbsoluteName << Stage::Download;
    QTest::addRow("client-side name with a drive") << Failure::DriveName << Stage::Download;
    QTest::addRow("no length header") << Failure::NoLength << Stage::Download;
    QTest::addRow("two length headers") << Failure::TwoLengths << Stage::Download;
    QTest::addRow("gzip-encoded body") << Failure::Gzip << Stage::Download;
    QTest::addRow("body shorter than its header") << Failure::BodyShorter << Stage::Download;
    QTest::addRow("body longer than its header") << Failure::BodyLonger << Stage::Download;
    QTest::addRow("a byte at a time") << Failure::Trickle << Stage::Download;
    QTest::addRow("connection cut mid-body") << Failure::CutMidBody << Stage::Download;
    QTest::addRow("no signature file") << Failure::NoSignature << Stage::Download;
    QTest::addRow("signed by another key") << Failure::OtherKey << Stage::Download;
    QTest::addRow("signature over other bytes") << Failure::OtherBytes << Stage::Download;
    QTest::addRow("tampered trusted comment") << Failure::TamperedComment << Stage::Download;
    QTest::addRow("older release offered as newer") << Failure::OldReleaseAsNew << Stage::Download;
    QTest::addRow("run parameters not the signed ones") << Failure::OtherParameters << Stage::Download;
    QTest::addRow("comment that binds nothing") << Failure::UnboundComment << Stage::Download;
}

// Every failure ends with the download error; nothing is started and
// nothing unverified stays in the temporary folder.
void TestWebUpdate::failures()
{
    QFETCH(Failure, failure);
    QFETCH(Stage, stage);

    const QByteArray good = "version=4.3 file=setup.sh params=" + Parameters;
    Offer offer;
    serveRelease(offer, good);
    TestHttpServer::Response file{.body = Release};
    auto replacePage = [&] { server->route("/update.htm", {.body = page(offer)}); };

    switch (failure) {
    case Failure::NoServer: {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        component->ProductInfo.URL = QStringLiteral("http://127.0.0.1:%1/update.htm").arg(closed.serverPort());
        break;
    }
    case Failure::NeverAnswers:
        server->route("/update.htm", {.neverAnswer = true});
        break;
    case Failure::ErrorPage:
        server->route("/update.htm", {.status = "500 Internal Server Error", .body = "<html>Oops</html>"});
        break;
    case Failure::SmallLetters:
        server->route("/update.htm", {.body = page(offer).replace("META NAME", "meta name")});
        break;
    case Failure::ForwardingLoop:
        server->route("/update.htm", {.body = metaLine("mxRedirection", "/b.htm")});
        server->route("/b.htm", {.body = metaLine("mxRedirection", "/update.htm")});
        break;
    case Failure::TooManyForwardings:
        for (int i = 0; i < 9; ++i) {
            const QString from = i == 0 ? QStringLiteral("/update.htm") : QStringLiteral("/f%1.htm").arg(i);
            server->route(from, {.body = metaLine("mxRedirection", "/f" + QByteArray::number(i + 1) + ".htm")});
        }
        server->route("/f9.htm", {.body = page(offer)});
        break;
    case Failure::HugePage:
        offer.extra = QByteArray(2 << 20, ' ');
        replacePage();
        break;
    case Failure::LongValue:
        offer.version = "4.3" + QByteArray(252, '0');
        replacePage();
        break;
    case Failure::ForwardingToFile:
        server->route("/update.htm", {.body = metaLine("mxRedirection", "file:///etc/hostname")});
        break;
    case Failure::DownloadFromFile:
        offer.download = "file://" + QFile::encodeName(tempHome->path()) + "/../setup.sh";
        replacePage();
        break;
    case Failure::EmptyName:
        offer.clientName = "";
        replacePage();
        break;
    case Failure::DotDotName:
        offer.clientName = "..";
        replacePage();
        break;
    case Failure::ParentDirectoryName:
        offer.clientName = "../setup.sh";
        replacePage();
        break;
    case Failure::AbsoluteName:
        offer.clientName = "/usr/local/bin/setup.sh";
        replacePage();
        break;
    case Failure::DriveName:
        offer.clientName = "C:\\Windows\\setup.sh";
        replacePage();
        break;
    case Failure::NoLength:
        file.lengthHeader = false;
        server->route("/files/setup.sh", file);
        break;
    case Failure::TwoLengths:
        file.headers = {"Content-Length: " + QByteArray::number(Release.size())};
        server->route("/files/setup.sh", file);
        break;
    case Failure::Gzip:
        file.headers = {"Content-Encoding: gzip"};
        server->route("/files/setup.sh", file);
        break;
    case Failure::BodyShorter:
        file.cutAfter = Release.size() - 5;
        server->route("/files/setup.sh", file);
        break;
    case Failure::BodyLonger:
        // The length header covers only part of what the server sends.
        file.lengthHeader = false;
        file.headers = {"Content-Length: " + QByteArray::number(Release.size() - 5)};
        server->route("/files/setup.sh", file);
        break;
    case Failure::Trickle:
        file.trickleMs = 400; // 3 seconds allowed, the script takes longer
        server->route("/files/setup.sh", file);
        break;
    case Failure::CutMidBody:
        file.cutAfter = 10;
        server->route("/files/setup.sh", file);
        break;
    case Failure::NoSignature:
        server->route("/files/setup.sh.minisig", {.status = "404 Not Found", .body = ""});
        break;
    case Failure::OtherKey:
        server->route("/files/setup.sh.minisig", {.body = TestSigningKey::generate().sign(Release, good)});
        break;
    case Failure::OtherBytes:
        server->route("/files/setup.sh.minisig", {.body = key.sign(Release + "echo more\n", good)});
        break;
    case Failure::TamperedComment: {
        QByteArray signature = key.sign(Release, "version=4.3 file=other.sh params=" + Parameters);
        signature.replace("file=other.sh", "file=setup.sh");
        server->route("/files/setup.sh.minisig", {.body = signature});
        break;
    }
    case Failure::OldReleaseAsNew:
        offer.version = "4.4";
        replacePage();
        break;
    case Failure::OtherParameters:
        offer.parameters = "--delete-everything";
        replacePage();
        break;
    case Failure::UnboundComment:
        server->route("/files/setup.sh.minisig", {.body = key.sign(Release, "timestamp:1765800000\tfile:setup.sh")});
        break;
    }

    QVERIFY(!check());
    QStringList expected;
    if (stage != Stage::Page)
        expected << messages.value(0).text; // the question
    if (stage == Stage::Download)
        expected << QStringLiteral("Update will be downloaded to %1").arg(destination());
    expected << DownloadError;
    QCOMPARE(messageTexts(), expected);
    QCOMPARE(messages.last().icon, QMessageBox::Critical);
    QVERIFY(QDir(tempHome->path()).isEmpty());
    QVERIFY(!QFile::exists(QDir(tempHome->path()).filePath("../setup.sh")));
}

void TestWebUpdate::fileAlreadyThereIsNotTouched()
{
    serveRelease({}, "version=4.3 file=setup.sh params=" + Parameters);
    {
        QFile earlier(destination());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("left by an earlier check");
    }
    QVERIFY(!check());
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[2].text, DownloadError);
    QFile earlier(destination());
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("left by an earlier check"));
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});

    // Once it is gone, the next check goes through.
    QVERIFY(QFile::remove(destination()));
    messages.clear();
    QVERIFY(check());
}

void TestWebUpdate::secondCheckDuringTransferDoesNothing()
{
    serveRelease({}, "version=4.3 file=setup.sh params=" + Parameters);
    QSignalSpy started(component, &TmxWebUpdate::OnBeforeGetInfo);
    bool secondResult = true;
    TestHttpServer::Response file{.body = Release};
    file.trickleMs = 5;
    file.onRequest = [&] {
        // Chosen from the menu while the file comes in.
        window->findChild<QAction *>("Checkforupdates1")->trigger();
        secondResult = component->CheckForUpdates();
    };
    server->route("/files/setup.sh", file);
    QVERIFY(check());
    QVERIFY(!secondResult);
    QCOMPARE(started.count(), 1);
    QCOMPARE(messages.size(), 3);
}

void TestWebUpdate::messageWindowDuringFetchThenDefaultSelection()
{
    // Another item selected before the check.
    auto *length = window->findChild<TRadioGroup *>("LengthI2M");
    QTest::mouseClick(length->buttons()[3], Qt::LeftButton);
    QCOMPARE(length->itemIndex(), 3);

    bool shownDuringFetch = false;
    TestHttpServer::Response pageResponse{.body = page({.version = "4.2"})};
    pageResponse.onRequest = [&] {
        shownDuringFetch = messageWindow->isVisible() && messageWindow->message() == "Checking for an update";
    };
    server->route("/update.htm", pageResponse);
    QVERIFY(!check());
    QVERIFY(shownDuringFetch);
    QVERIFY(!messageWindow->isVisible());
    QCOMPARE(messageTexts(), QStringList{NoUpdate});
    // The focus came back from the message window: "Inches to Millimeters" again.
    QCOMPARE(length->itemIndex(), 0);
}

void TestWebUpdate::informationWindowOpensOnlyWebLinks()
{
    Offer offer;
    offer.extra = "<a href=\"file:///etc/passwd\">x</a><img src=\"file:///etc/hostname\">\n";
    serveRelease(offer, "version=4.3 file=setup.sh params=" + Parameters);
    OpenedLinks opened({"http", "https", "file", "ftp"});
    acceptInformation = false;
    whileInformationShown = [](Tfrm_ShowInfoUpdate *info) {
        auto *browser = info->findChild<QTextBrowser *>("WebBrowser");
        emit browser->anchorClicked(QUrl("file:///etc/passwd"));
        emit browser->anchorClicked(QUrl("ftp://example.com/x"));
        emit browser->anchorClicked(QUrl("/notes.htm"));
        emit browser->anchorClicked(QUrl("https://example.com/news"));
    };
    QVERIFY(!check());
    QCOMPARE(informationShown, 1);
    QCOMPARE(opened.links, QList<QUrl>({server->url("/notes.htm"), QUrl("https://example.com/news")}));
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Calvane v4.2"));
    TestWebUpdate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webupdate.moc"
