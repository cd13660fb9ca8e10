// SPDX-License-Identifier: MIT
#include "compressed.h"
#include "nginxserver.h"
#include "testhttpserver.h"
#include "testmain.h"
#include "testsigning.h"
#include "update/webupdateengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <memory>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A release script that records the arguments it was started with.
const QByteArray Release = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
// The inner quotes make the second argument a single one with a space in it. The started release
// must therefore record two lines, "--quiet" and "two words"; a split at each space would record
// three.
const QByteArray Parameters = "--quiet 'two words'";
// The trusted comment that fits a default Offer: same version, file name and parameters. The
// failure rows break this match from one side at a time, either by changing the page or by signing
// another comment.
const QByteArray GoodComment = "version=4.3 file=setup.sh params=" + Parameters;

// Builds one line of the kind the update page is read for. The value goes in as it is, without
// escaping, so that rows can put a carriage return or raw UTF-8 bytes into it; a double quote in
// the value would end the attribute early.
QByteArray metaLine(const char *name, const QByteArray &value)
{
    return "<META NAME=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\n";
}

// `data` compressed as a Content-Encoding: "gzip", "deflate" (zlib's
// format) or "raw deflate" (bare deflate data, sent as "deflate").
QByteArray encoded(const QByteArray &data, const QString &coding)
{
    // The number is zlib's windowBits, which chooses the wrapper as well as the window: with
    // MAX_WBITS at 15, 31 gives gzip, 15 gives zlib's own format and -15 gives deflate data with
    // no header or checksum.
    return compressed(data, coding == "gzip" ? 16 + MAX_WBITS : coding == "deflate" ? MAX_WBITS : -MAX_WBITS);
}

// Bytes the file system of `folder` has for this user.
qint64 freeBytes(const QString &folder)
{
    // The word struct is needed here, because the function statvfs() has the same name and hides
    // the type. The empty braces set every field to zero.
    struct statvfs filesystem {
    };
    // The -1 cannot be mistaken for a full disk, which gives 0. The tests that build on the result
    // for the system's temporary folder check that it is above zero first.
    if (::statvfs(QFile::encodeName(folder).constData(), &filesystem) != 0)
        return -1;
    // f_bavail leaves out the blocks reserved for root, and it counts in units of f_frsize: 4096
    // blocks of 4096 bytes are 16 MiB. Both are widened before the multiplication, so the product
    // cannot overflow a narrower type.
    return qint64(filesystem.f_bavail) * qint64(filesystem.f_frsize);
}

// A small tmpfs of its own at a folder, for as long as it lives. Only
// root can mount one; CI runs the tests as root.
class SmallFileSystem
{
public:
    // A failed mount does not throw: the object exists all the same, with mounted() false and the
    // reason in error(). A test has to ask mounted() before it points TMPDIR here, or it would
    // work on the ordinary disk.
    SmallFileSystem(const QString &folder, qint64 bytes) : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        // The folder has to exist before something can be mounted on it, so mkpath() comes first
        // and the mount is not tried when it fails. The mode 0700 in the options makes the new
        // root folder private to its owner.
        m_mounted = QDir().mkpath(folder)
                    && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        // Only a mount made by this object is taken away. MNT_DETACH takes the folder out of the
        // tree at once even if a file on it is still open. As a local of the test function this
        // runs before cleanup() removes the temporary folder around it.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    // Kept in the file system's encoding, since the destructor needs the same path again for the
    // unmount.
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};

// Fills the file system of `folder` to the last byte with a file there.
bool fillUp(const QString &folder)
{
    // O_EXCL makes the call fail if the filler is already there, so a folder can be filled only
    // once. The file is left in place afterwards: it is what keeps the disk full.
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath("filler")).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'f');
    // The loop writes blocks of 64 KiB until one no longer fits, then halves the size at each
    // ENOSPC: 65536, 32768 and so on down to 1, and then 0, which ends it. A write that stores
    // only part of its block counts as progress, and the next one is tried at the same size.
    ssize_t written = 0;
    qsizetype size = block.size();
    while (size > 0) {
        written = ::write(fd, block.constData(), size_t(size));
        if (written < 0 && errno == ENOSPC)
            size /= 2; // and the last pages, to the byte
        else if (written < 0)
            break;
    }
    ::close(fd);
    // The size reaches zero only when not even one byte could be written. Another write error
    // leaves the loop with a size above zero, so it is reported as a failure and not as a full
    // disk.
    return size == 0;
}

} // namespace

// The web-update component on its own, against a server on 127.0.0.1: the
// order of its events, what it downloads, verifies and starts, and every
// way a check can fail. The main window's messages are tested with it.
class TestWebUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by their names: initTestCase() and cleanupTestCase() once around
    // the whole run, init() and cleanup() around each test function and again for each row of its
    // data. A function ending in _data fills the table for the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void goodUpdateIsDownloadedVerifiedAndStarted();
    void versions_data();
    void versions();
    void answeringNoEndsQuietly();
    void withoutAUsableKeyNothingIsDownloaded_data();
    void withoutAUsableKeyNothingIsDownloaded();
    void cancelInInformationWindowEndsQuietly();
    void noInformationWindowEndsLikeCancel();
    void lastVersionLineCounts();
    void forwardingChainShowsTheLastPage();
    void failures_data();
    void failures();
    void temporaryFolderOthersCanChange_data();
    void temporaryFolderOthersCanChange();
    void redirections_data();
    void redirections();
    void secondCheckDuringTransferDoesNothing();
    void slowFileHasNoDeadline();
    void progressComesInOrder();
    void cancelStopsEveryTransfer_data();
    void cancelStopsEveryTransfer();
    void fileOfTheNameInTheTemporaryFolder_data();
    void fileOfTheNameInTheTemporaryFolder();
    void encodedBodiesAreDecoded_data();
    void encodedBodiesAreDecoded();
    void fileLargerThanTheFreeSpaceIsNotFetched();
    void fullDiskEndsTheDownload_data();
    void fullDiskEndsTheDownload();
    void encodedFileDoesNotFillTheDisk();

    // Against Debian's nginx, over http and https.
    void nginxServesTheUpdate_data();
    void nginxServesTheUpdate();
    void nginxBadCertificatesAreRefused_data();
    void nginxBadCertificatesAreRefused();
    void nginxHttpsNeverContinuesOverHttp_data();
    void nginxHttpsNeverContinuesOverHttp();
    void nginxRedirectionChains_data();
    void nginxRedirectionChains();
    void nginxPrecompressedFiles_data();
    void nginxPrecompressedFiles();
    void nginxReleaseLargerThanTheDisk();

private:
    // What the update page says. The defaults agree with GoodComment, so an Offer left as it is
    // describes an update that verifies, and a test sets just the field it is about.
    struct Offer {
        QByteArray version = "4.3";
        // Left null, it stands for the test server's own /files/setup.sh; page() fills that in,
        // because the port is known only once the server runs.
        QByteArray download;
        QByteArray clientName = "setup.sh";
        QByteArray parameters = Parameters;
        QByteArray extra; // more lines for the page
    };
    QByteArray page(const Offer &offer) const;
    void serveRelease(const Offer &offer, const QByteArray &signedComment);
    // Where the check put the update: a folder of its own in the temporary
    // folder, as the notice said.
    QString destination() const { return notifiedPath; }
    // The notice's path is in a new folder of the temporary folder's that
    // only this user can write; `kept`: the folder is still there.
    void verifyOwnFolder(bool kept = true) const;
    // The events a check raises, up to the question, for an offer of `version`.
    QStringList eventsUpToQuestion(const QString &version = QStringLiteral("4.3")) const;
    // The call comes back when the check is over, so a test can compare the events straight after
    // it. True means that the update was downloaded, verified and started. A no, a cancel and a
    // failure all give false, and only the events tell them apart.
    bool check() { return component->CheckForUpdates(); }

    // Serves the release at /files/setup.sh from nginx, with `page` at
    // /update.htm; the requests nginx answered from then on.
    void serveReleaseFromNginx(const QByteArray &page);
    // One nginx serves the whole run and its log keeps growing, so the entries from before the
    // mark are cut off. The mark has to be set after the files are served and before the check
    // begins.
    QStringList nginxRequests() const { return nginx->requests().mid(nginxRequestsBefore); }
    QStringList nginxProtocols() const { return nginx->protocols().mid(nginxRequestsBefore); }
    // Records the file's progress; any received byte cancels the check
    // (where no byte may be fetched, and a fault would fill the disk).
    void cancelAtTheFilesFirstByte();
    // What cancelAtTheFilesFirstByte() saw of the file's transfer. An empty list means that not
    // even its start at 0 bytes was reported.
    QList<qint64> fileProgress;

    // Made anew in init() for each test, so its routes and its list of requests start empty. nginx
    // below is shared by all tests, and the files served from it stay until they are replaced or
    // removed.
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<NginxServer> nginx;
    qsizetype nginxRequestsBefore = 0;
    std::unique_ptr<QTemporaryDir> tempHome;
    // Also new for each test. Several tests connect lambdas that refer to their local variables,
    // with the test object as context; those connections end when cleanup() destroys the
    // component, so nothing may run a check between the end of a test function and cleanup().
    std::unique_ptr<WebUpdateEngine> component;
    TestSigningKey key;
    // The handlers connected in init() append one line here for each event, in the order they
    // come. Most tests compare the whole list, so an extra, absent or misplaced event fails them.
    QStringList events;
    bool answerYes = true;
    bool acceptInformation = true;
    int informationShown = 0;
    QByteArray informationPage;
    QUrl informationAddress;
    // Empty until the check announces where the file will go. A check that ends earlier leaves it
    // empty, and destination() and verifyOwnFolder() mean nothing then.
    QString notifiedPath;
};

void TestWebUpdate::initTestCase()
{
    nginx = std::make_unique<NginxServer>();
    QVERIFY2(nginx->error().isEmpty(), qPrintable(nginx->error()));
    // The test's own authority, trusted by this test alone.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The authority is added to Qt's default configuration, which new connections take over, so it
    // must be in place before the first https request. The rows with a good certificate depend on
    // it.
    QVERIFY(tls.addCaCertificates(nginx->authorityCertificate()));
    QSslConfiguration::setDefaultConfiguration(tls);
}

void TestWebUpdate::cleanupTestCase()
{
    nginx.reset();
}

// Runs before each row. The order matters: the temporary folder and TMPDIR come first, then the
// server and the key, and the component last, since its address and public key come from those
// two.
void TestWebUpdate::init()
{
    // Each test's own temporary folder, made in the system's.
    qunsetenv("TMPDIR");
    // QTemporaryDir takes its place from TMPDIR, which still names the folder of the test before,
    // removed by cleanup(). With the variable left set, the new folder could not be made.
    tempHome = std::make_unique<QTemporaryDir>();
    QVERIFY(tempHome->isValid());
    // From here on the temporary folder of this process is the test's own, so a check that leaves
    // anything behind can be caught by finding this folder not empty.
    qputenv("TMPDIR", QFile::encodeName(tempHome->path()));
    server = std::make_unique<TestHttpServer>();
    key = TestSigningKey::generate();
    events.clear();
    answerYes = true;
    acceptInformation = true;
    informationShown = 0;
    informationPage.clear();
    informationAddress.clear();
    notifiedPath.clear();

    component = std::make_unique<WebUpdateEngine>();
    component->ProductInfo.URL = server->url("/update.htm").toString();
    // The running version against which all offers are compared. The default offer of 4.3 is
    // newer, and eventsUpToQuestion() has this 4.2 written into its text.
    component->ProductInfo.Version = QStringLiteral("4.2");
    component->PublicKey = key.publicKeyLine();
    // The first caption comes back in the event "information window &OK", which shows that the
    // captions set here reach the window's callback.
    component->InfoCaption = {QStringLiteral("&OK"), QStringLiteral("&Cancel"), QStringLiteral("Again")};
    // Stands in for the information window: it keeps what it was given, logs the call and answers
    // at once. True goes on to the download, false is the window's Cancel.
    component->ShowInformation = [this](const QByteArray &page, const QUrl &address,
                                        const TmxWebUpdate::InfoCaptions &captions) {
        ++informationShown;
        informationPage = page;
        informationAddress = address;
        events << QStringLiteral("information window ") + captions.OkButton;
        return acceptInformation;
    };
    connect(component.get(), &TmxWebUpdate::OnBeforeGetInfo, this, [this] { events << "before get info"; });
    connect(component.get(), &TmxWebUpdate::OnDownloadError, this, [this] { events << "download error"; });
    connect(component.get(), &TmxWebUpdate::OnNoUpdateFound, this, [this] { events << "no update found"; });
    connect(component.get(), &TmxWebUpdate::OnUpdateAvailable, this,
            [this](const QString &actual, const QString &offered, bool &canUpdate) {
                // The question arrives with yes already set, and the handler replaces it with the
                // test's answer through the reference. A failed QCOMPARE here marks the test as
                // failed but leaves only this lambda, so canUpdate would then stay as it came.
                QCOMPARE(canUpdate, true);
                events << QStringLiteral("update available %1 %2").arg(actual, offered);
                canUpdate = answerYes;
            });
    connect(component.get(), &TmxWebUpdate::OnGetClientFileName, this, [this](QString &fileName) {
        // The path is only recorded, not changed, so the file goes where the component chose. This
        // is the one place where the tests learn the random name of the check's folder.
        notifiedPath = fileName;
        events << "client file name " + fileName;
    });
    connect(component.get(), &TmxWebUpdate::OnAfterDownload, this,
            [this](const QString &fileName) { events << "after download " + fileName; });
}

void TestWebUpdate::cleanup()
{
    // A release that was started writes its arguments beside itself: let it
    // finish before its folder goes.
    if (!notifiedPath.isEmpty() && events.contains("after download " + notifiedPath))
        QTRY_VERIFY(QFileInfo(notifiedPath + ".args").size() > 0);
    // The component goes first, while the server and the folder it may still refer to exist; the
    // folder goes last, with whatever the release wrote into it.
    component.reset();
    server.reset();
    tempHome.reset();
}

// Writes the values in a fixed order, with `extra` after all of them but still inside the head. A
// second mxVersion line given there therefore comes later in the page than the offer's own.
QByteArray TestWebUpdate::page(const Offer &offer) const
{
    // Tests for null and not for empty, so only a field that was never set gets the server's
    // address. A relative address such as "files/setup.sh" goes into the page as given, for the
    // component to resolve.
    const QByteArray download = offer.download.isNull() ? server->url("/files/setup.sh").toEncoded() : offer.download;
    return "<html><head><title>Calvane update</title>\n" + metaLine("mxProduct", "Calvane")
           + metaLine("mxVersion", offer.version) + metaLine("mxDownload", download)
           + metaLine("mxClientSideName", offer.clientName) + metaLine("mxRunParameters", offer.parameters)
           + offer.extra + "</head><body><p>Version " + offer.version + " is out.</p></body></html>\n";
}

// Sets up all three addresses of a good update. A later route() for the same path replaces the
// answer, so the tests call this first and then spoil the one part they are about.
void TestWebUpdate::serveRelease(const Offer &offer, const QByteArray &signedComment)
{
    server->route("/update.htm", {.body = page(offer)});
    server->route("/files/setup.sh", {.body = Release});
    server->route("/files/setup.sh.minisig", {.body = key.sign(Release, signedComment)});
}

// The start shared by every check that finds a newer version. Tests append what should follow, or
// compare it alone when the check has to end at the question.
QStringList TestWebUpdate::eventsUpToQuestion(const QString &version) const
{
    return {"before get info", "update available 4.2 " + version};
}

// Usable only after the notice, when notifiedPath is set. The failure rows pass false: the path
// must still have been a proper one, but its folder must be gone again.
void TestWebUpdate::verifyOwnFolder(bool kept) const
{
    const QFileInfo file(notifiedPath);
    QCOMPARE(file.fileName(), QStringLiteral("setup.sh"));
    const QFileInfo folder(file.absolutePath());
    // "calvane-update-" has 15 characters, and the 6 random ones of a temporary folder's name make
    // 21. The fixed part alone, or a name without the random end, would not pass.
    QVERIFY2(folder.fileName().startsWith("calvane-update-") && folder.fileName().size() == 21,
             qPrintable(folder.fileName()));
    // The canonical form has links resolved. Where the system's temporary folder is reached
    // through a link, comparing with the plain path would fail though the place is the right one.
    QCOMPARE(folder.absolutePath(), QFileInfo(tempHome->path()).canonicalFilePath());
    // For a check that failed, the absence of the folder is all there is left to test, since there
    // is no owner or mode to read.
    if (!kept) {
        QVERIFY(!folder.exists());
        return;
    }
    // lstat() looks at the entry itself, so a link put in the folder's place would show as a link
    // and fail the next test. The mask 07777 takes in the set-id and sticky bits too: the mode has
    // to be 0700 exactly.
    struct stat status {
    };
    QCOMPARE(::lstat(QFile::encodeName(folder.filePath()).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
    QCOMPARE(status.st_uid, ::geteuid());
}

void TestWebUpdate::withoutAUsableKeyNothingIsDownloaded_data()
{
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addRow("none") << QByteArray();
    QTest::addRow("not a key") << QByteArray("RWQnot-base64");
}

// A build without the maker's key could never start an update: after the
// question it fetches nothing more, even when its owner lets it go on.
void TestWebUpdate::withoutAUsableKeyNothingIsDownloaded()
{
    QFETCH(QByteArray, publicKey);
    component->PublicKey = publicKey;
    // The owner of the component can ask this before a check. The test goes on in spite of the
    // answer, to show that the check itself also stops.
    QVERIFY(!component->CanVerifyUpdates());
    serveRelease({}, GoodComment);
    QVERIFY(!check());
    QCOMPARE(events, eventsUpToQuestion() + QStringList{"download error"});
    QCOMPARE(informationShown, 0);
    // The file and its signature are being served, so their absence from this list shows that they
    // were not asked for, and not that they could not be had.
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
    // QDir::Hidden is included so that a file whose name begins with a dot would be found as well.
    QCOMPARE(QDir(tempHome->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestWebUpdate::goodUpdateIsDownloadedVerifiedAndStarted()
{
    QVERIFY(component->CanVerifyUpdates());
    serveRelease({}, GoodComment);
    QVERIFY(check());

    // destination() is read after the check, from the notice, so this comparison proves that both
    // events name the same file; that the path is a proper one is left to verifyOwnFolder().
    QCOMPARE(events, eventsUpToQuestion()
                         + QStringList({"information window &OK", "client file name " + destination(),
                                        "after download " + destination()}));
    QVERIFY(informationPage.contains("Version 4.3 is out."));
    QCOMPARE(informationAddress, server->url("/update.htm"));
    verifyOwnFolder();

    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Release);
    // Others may neither read nor change the file, and the group may not read it. The flags are
    // masked out and compared with none, so any one of them fails the test.
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    // Started with its parameters as separate words, no shell in between.
    QFile arguments(destination() + ".args");
    // The release runs in a process of its own and may finish after check() has returned. The
    // shell creates the file before printf writes to it, so its existence alone is not enough to
    // go on.
    QTRY_VERIFY(arguments.exists() && arguments.size() > 0);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    // printf repeats its format for each argument, which gives one line for each. A parameter
    // string passed on through a shell or cut at spaces would change the lines.
    QCOMPARE(arguments.readAll(), QByteArray("--quiet\ntwo words\n"));

    QCOMPARE(server->requestedPaths(),
             QList<QByteArray>({"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"}));
    // Looks at the requests as they came over the wire. All three transfers must ask for an
    // unencoded body and for a copy that no cache answers unasked.
    for (const QByteArray &request : server->requests()) {
        QVERIFY(request.startsWith("GET "));
        QVERIFY(request.contains("\r\nAccept-Encoding: identity"));
        QVERIFY(request.contains("\r\nCache-Control: no-cache"));
    }
}

void TestWebUpdate::versions_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("newer");

    // The rows settle how versions are compared: 4.2.1 does not count as newer than 4.2, so a
    // third part makes no difference here, while 4.10 is newer than 4.2 because 10 is compared
    // with 2 as a number. As text or as a decimal fraction 4.10 would come out older.
    QTest::addRow("4.2 is the running one") << QByteArray("4.2") << false;
    QTest::addRow("4.2.1 is not newer") << QByteArray("4.2.1") << false;
    QTest::addRow("4.1 is older") << QByteArray("4.1") << false;
    QTest::addRow("4.10 is newer") << QByteArray("4.10") << true;
    QTest::addRow("5 is newer") << QByteArray("5") << true;
    // clang-format on
}

void TestWebUpdate::versions()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, newer);
    // The answer no stops the check at the question, so just the page has to be served. check() is
    // then false for every row, and the events alone show whether the version counted as newer.
    answerYes = false;
    Offer offer;
    offer.version = version;
    server->route("/update.htm", {.body = page(offer)});
    QVERIFY(!check());
    QCOMPARE(events, newer ? eventsUpToQuestion(QString::fromLatin1(version))
                           : QStringList({"before get info", "no update found"}));
}

void TestWebUpdate::answeringNoEndsQuietly()
{
    answerYes = false;
    serveRelease({}, GoodComment);
    QVERIFY(!check());
    QCOMPARE(events, eventsUpToQuestion());
    // The file and signature are on the server too; that one path is listed shows that nothing is
    // fetched ahead while the question is open.
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
}

void TestWebUpdate::cancelInInformationWindowEndsQuietly()
{
    acceptInformation = false;
    serveRelease({}, GoodComment);
    QVERIFY(!check());
    QCOMPARE(events, eventsUpToQuestion() + QStringList{"information window &OK"});
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
    // The check's own folder is made only after the window has been accepted, so there must be
    // nothing here, not even an empty folder.
    QVERIFY(QDir(tempHome->path()).isEmpty());
}

void TestWebUpdate::noInformationWindowEndsLikeCancel()
{
    // With no callback there is nobody to accept, and the check ends as after a Cancel: false,
    // without a download error. No window event is logged, because the callback that would log it
    // is the one removed.
    component->ShowInformation = nullptr;
    serveRelease({}, GoodComment);
    QVERIFY(!check());
    QCOMPARE(events, eventsUpToQuestion());
    QCOMPARE(server->requestedPaths(), QList<QByteArray>{"/update.htm"});
}

void TestWebUpdate::lastVersionLineCounts()
{
    answerYes = false;
    Offer offer;
    // The older version stands first and 4.7 comes later through `extra`. If the first line
    // counted, 4.1 against the running 4.2 would end in "no update found" and not in a question
    // about 4.7.
    offer.version = "4.1";
    offer.extra = metaLine("mxVersion", "4.7");
    server->route("/update.htm", {.body = page(offer)});
    QVERIFY(!check());
    QCOMPARE(events, eventsUpToQuestion("4.7"));
}

void TestWebUpdate::forwardingChainShowsTheLastPage()
{
    server->route("/update.htm", {.body = metaLine("mxRedirection", server->url("/second.htm").toEncoded())});
    // This page has both a version and a forwarding address. The forwarding wins: the question
    // below is about 4.3 from the last page and not about 9.9. The first address is absolute and
    // this one relative, so both forms are followed.
    server->route("/second.htm", {.body = metaLine("mxVersion", "9.9") + metaLine("mxRedirection", "/third.htm")});
    server->route("/third.htm", {.body = page({})});
    server->route("/files/setup.sh", {.body = Release});
    server->route("/files/setup.sh.minisig", {.body = key.sign(Release, GoodComment)});
    QVERIFY(check());
    QCOMPARE(events.mid(0, 2), eventsUpToQuestion());
    QVERIFY(informationPage.contains("Version 4.3 is out."));
    // The window gets the address of the page it shows, so that relative links in it can be
    // resolved against the right place, and not the address the check began with.
    QCOMPARE(informationAddress, server->url("/third.htm"));
}

// How far a check gets before it fails, which fixes the events to expect. Page: it ends before the
// question. BeforeNotice: question and information window come, but no file name. Download: the
// file name was announced as well, so the check's folder was made and has to be gone again.
enum class Stage { Page, BeforeNotice, Download };
Q_DECLARE_METATYPE(Stage)

enum class Failure {
    // One value for each row of failures_data(), and one case in the switch of failures(). A new
    // failure needs all three: without its row it is not run, and without its case the good update
    // would be served and the row would fail.
    NoServer,
    NeverAnswers,
    ErrorPage,
    SmallLetters,
    ForwardingLoop,
    TooManyForwardings,
    HugePage,
    LongValue,
    ForwardingToFile,
    DownloadFromFile,
    EmptyName,
    DotDotName,
    ParentDirectoryName,
    AbsoluteName,
    DriveName,
    NoLength,
    TwoLengths,
    Gzip,
    Brotli,
    GzipWithoutItsEnd,
    HugeGzipPage,
    BodyShorter,
    BodyLonger,
    Trickle,
    Stall,
    CutMidBody,
    NoSignature,
    OtherKey,
    OtherBytes,
    TamperedComment,
    OldReleaseAsNew,
    OtherParameters,
    UnboundComment,
    ReturnInVersion,
    RightToLeftName,
    OverlongParameters,
    RedirectionToFile,
    SixRedirections,
    FileRedirectedToFile
};
Q_DECLARE_METATYPE(Failure)

void TestWebUpdate::failures_data()
{
    // clang-format off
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
    // For this row and the next two, the announced path still ends in plain setup.sh inside the
    // check's own folder: the directory or drive part of the name is not followed. The check then
    // ends with the download error all the same.
    QTest::addRow("client-side name with ../") << Failure::ParentDirectoryName << Stage::Download;
    QTest::addRow("absolute client-side name") << Failure::AbsoluteName << Stage::Download;
    QTest::addRow("client-side name with a drive") << Failure::DriveName << Stage::Download;
    QTest::addRow("no length header") << Failure::NoLength << Stage::Download;
    QTest::addRow("two length headers") << Failure::TwoLengths << Stage::Download;
    QTest::addRow("plain body said to be gzip") << Failure::Gzip << Stage::Download;
    QTest::addRow("brotli-encoded body") << Failure::Brotli << Stage::Download;
    QTest::addRow("gzip body without its end") << Failure::GzipWithoutItsEnd << Stage::Download;
    QTest::addRow("2 MiB page, gzip-encoded") << Failure::HugeGzipPage << Stage::Page;
    QTest::addRow("body shorter than its header") << Failure::BodyShorter << Stage::Download;
    QTest::addRow("body longer than its header") << Failure::BodyLonger << Stage::Download;
    QTest::addRow("signature a byte at a time") << Failure::Trickle << Stage::Download;
    QTest::addRow("file stalls midway") << Failure::Stall << Stage::Download;
    QTest::addRow("connection cut mid-body") << Failure::CutMidBody << Stage::Download;
    QTest::addRow("no signature file") << Failure::NoSignature << Stage::Download;
    QTest::addRow("signed by another key") << Failure::OtherKey << Stage::Download;
    QTest::addRow("signature over other bytes") << Failure::OtherBytes << Stage::Download;
    QTest::addRow("tampered trusted comment") << Failure::TamperedComment << Stage::Download;
    QTest::addRow("older release offered as newer") << Failure::OldReleaseAsNew << Stage::Download;
    QTest::addRow("run parameters not the signed ones") << Failure::OtherParameters << Stage::Download;
    QTest::addRow("comment that binds nothing") << Failure::UnboundComment << Stage::Download;
    QTest::addRow("lone CR in the version") << Failure::ReturnInVersion << Stage::Page;
    QTest::addRow("right-to-left override in the file name") << Failure::RightToLeftName << Stage::Page;
    QTest::addRow("300-character parameters") << Failure::OverlongParameters << Stage::Page;
    QTest::addRow("page redirected to file:") << Failure::RedirectionToFile << Stage::Page;
    QTest::addRow("six redirections") << Failure::SixRedirections << Stage::Page;
    QTest::addRow("file redirected to file:") << Failure::FileRedirectedToFile << Stage::Download;
    // clang-format on
}

// Every failure ends with the download error; nothing is started and
// nothing unverified stays in the temporary folder.
void TestWebUpdate::failures()
{
    QFETCH(Failure, failure);
    QFETCH(Stage, stage);

    const QByteArray good = GoodComment;
    Offer offer;
    // Begins with an update that would succeed. Each case below then changes one thing, so the
    // failure can come only from that change.
    serveRelease(offer, good);
    TestHttpServer::Response file{.body = Release};
    // Holds the offer by reference and builds the page anew when called, so a case has to change
    // the offer first and call this after. The page served before that call is still the old one.
    auto replacePage = [&] { server->route("/update.htm", {.body = page(offer)}); };

    switch (failure) {
    case Failure::NoServer: {
        // Listening gives a port that is free on this machine. The socket is destroyed at the end
        // of this block, before the check runs, so a connection to that port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        component->ProductInfo.URL = QStringLiteral("http://127.0.0.1:%1/update.htm").arg(closed.serverPort());
        break;
    }
    case Failure::NeverAnswers:
        // The one row that waits for the silence limit: keep it short.
        component->Limits.silence = std::chrono::milliseconds(200);
        server->route("/update.htm", {.neverAnswer = true});
        break;
    case Failure::ErrorPage:
        server->route("/update.htm", {.status = "500 Internal Server Error", .body = "<html>Oops</html>"});
        break;
    case Failure::SmallLetters:
        // Changes every META line of the page, so none of its values is recognised: the names are
        // matched with their case, and the page ends like one with nothing in it.
        server->route("/update.htm", {.body = page(offer).replace("META NAME", "meta name")});
        break;
    case Failure::ForwardingLoop:
        // The two pages forward to each other. Neither has a version, so without a limit on
        // forwardings the check would never come to an end.
        server->route("/update.htm", {.body = metaLine("mxRedirection", "/b.htm")});
        server->route("/b.htm", {.body = metaLine("mxRedirection", "/update.htm")});
        break;
    case Failure::TooManyForwardings:
        // i = 0 forwards /update.htm to /f1.htm and i = 8 forwards /f8.htm to /f9.htm, nine steps
        // in all. A good page waits at the end, so it is the number of steps and not a missing
        // page that fails the check.
        for (int i = 0; i < 9; ++i) {
            const QString from = i == 0 ? QStringLiteral("/update.htm") : QStringLiteral("/f%1.htm").arg(i);
            server->route(from, {.body = metaLine("mxRedirection", "/f" + QByteArray::number(i + 1) + ".htm")});
        }
        server->route("/f9.htm", {.body = page(offer)});
        break;
    case Failure::HugePage:
        // 2 << 20 is 2097152 spaces, set after the update's values. The values come in the first
        // few hundred bytes, so a check that cut the page off and read on would still find the
        // offer; it has to refuse the page as a whole.
        offer.extra = QByteArray(2 << 20, ' ');
        replacePage();
        break;
    case Failure::LongValue:
        // "4.3" and 252 zeros make 255 characters. The row ends before the question, so the long
        // value is never shown to anyone.
        offer.version = "4.3" + QByteArray(252, '0');
        replacePage();
        break;
    case Failure::ForwardingToFile:
        server->route("/update.htm", {.body = metaLine("mxRedirection", "file:///etc/hostname")});
        break;
    case Failure::DownloadFromFile:
        // The path points beside the test's temporary folder, where the last line of this test
        // looks for a stray setup.sh. The address is refused after the information window but
        // before a file name is announced.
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
        // The server still adds its own length header, so the same number is sent twice. The two
        // agree, and the answer is refused nevertheless.
        file.headers = {"Content-Length: " + QByteArray::number(Release.size())};
        server->route("/files/setup.sh", file);
        break;
    case Failure::Gzip:
        // The body is the plain script, so the decoder finds no gzip header at its start.
        file.headers = {"Content-Encoding: gzip"};
        server->route("/files/setup.sh", file);
        break;
    case Failure::Brotli:
        file.headers = {"Content-Encoding: br"};
        server->route("/files/setup.sh", file);
        break;
    case Failure::GzipWithoutItsEnd: {
        const QByteArray whole = encoded(Release, "gzip");
        // The last 8 bytes of a gzip body are its checksum and its length, 4 bytes each. All the
        // script's data is still there and decodes; only the missing end shows that the body is
        // incomplete.
        server->route("/files/setup.sh", {.headers = {"Content-Encoding: gzip"}, .body = whole.left(whole.size() - 8)});
        break;
    }
    case Failure::HugeGzipPage:
        // Some kilobytes on the wire; the limit is on what they decode to.
        offer.extra = QByteArray(2 << 20, ' ');
        server->route("/update.htm", {.headers = {"Content-Encoding: gzip"}, .body = encoded(page(offer), "gzip")});
        break;
    case Failure::BodyShorter:
        // The length header promises the whole release and the connection closes five bytes before
        // that, so the count of received bytes gives the fault away.
        file.cutAfter = Release.size() - 5;
        server->route("/files/setup.sh", file);
        break;
    case Failure::BodyLonger:
        // The length header covers only part of what the server sends.
        file.lengthHeader = false;
        // Here the promised length and what a client reads for it agree, both five bytes short of
        // the release. The lengths alone therefore look right, unlike in the case above.
        file.headers = {"Content-Length: " + QByteArray::number(Release.size() - 5)};
        server->route("/files/setup.sh", file);
        break;
    case Failure::Trickle: {
        // The one row that waits for the limit on a page or signature: the
        // signature takes at least 40 seconds, however fast the machine; 3
        // are allowed.
        component->Limits.transfer = std::chrono::milliseconds(3000);
        TestHttpServer::Response signature{.body = key.sign(Release, good)};
        signature.trickleMs = 100;
        server->route("/files/setup.sh.minisig", signature);
        break;
    }
    case Failure::Stall:
        // The one row that waits for the silence limit on the file.
        component->Limits.silence = std::chrono::milliseconds(200);
        // Ten bytes arrive and then nothing, with the connection kept open. Nothing but the limit
        // on silence can end this transfer.
        file.stallAfter = 10;
        server->route("/files/setup.sh", file);
        break;
    case Failure::CutMidBody:
        file.cutAfter = 10;
        server->route("/files/setup.sh", file);
        break;
    case Failure::NoSignature: server->route("/files/setup.sh.minisig", {.status = "404 Not Found", .body = ""}); break;
    case Failure::OtherKey:
        // A valid signature over the right bytes and comment, made with a key pair generated just
        // for this line. The component holds the public key from init(), so it does not match.
        server->route("/files/setup.sh.minisig", {.body = TestSigningKey::generate().sign(Release, good)});
        break;
    case Failure::OtherBytes:
        server->route("/files/setup.sh.minisig", {.body = key.sign(Release + "echo more\n", good)});
        break;
    case Failure::TamperedComment: {
        // Signed for other.sh and then edited in the text of the signature file. The comment now
        // reads exactly like GoodComment, so comparing it with the page finds nothing wrong; only
        // the signature over the comment itself gives it away.
        QByteArray signature = key.sign(Release, "version=4.3 file=other.sh params=" + Parameters);
        signature.replace("file=other.sh", "file=setup.sh");
        server->route("/files/setup.sh.minisig", {.body = signature});
        break;
    }
    case Failure::OldReleaseAsNew:
        // The file and signature stay those of 4.3, and both are genuine. Only the version in the
        // signed comment shows that an older release is being passed off as 4.4.
        offer.version = "4.4";
        replacePage();
        break;
    case Failure::OtherParameters:
        offer.parameters = "--delete-everything";
        replacePage();
        break;
    case Failure::UnboundComment:
        // The signature is valid, but the comment has no version=, file= or params= to hold
        // against the page. A comment that says nothing is refused like one that says something
        // else.
        server->route("/files/setup.sh.minisig", {.body = key.sign(Release, "timestamp:1765800000\tfile:setup.sh")});
        break;
    case Failure::ReturnInVersion:
        // Comes after the offer's own version line, so this is the value that counts. The text
        // behind the carriage return could otherwise appear in the question as a line of its own;
        // the row ends before any question is raised.
        offer.extra = metaLine("mxVersion", "4.3\rSECURITY NOTICE: your copy is damaged. Only Yes repairs it.");
        replacePage();
        break;
    case Failure::RightToLeftName:
        // The three escaped bytes are the UTF-8 form of the right-to-left override, which makes
        // the letters after it display backwards. The last escape ends by itself, since the t that
        // follows is no hexadecimal digit.
        offer.clientName = "calvane-4.3\xe2\x80\xaetxt.sh";
        replacePage();
        break;
    case Failure::OverlongParameters:
        offer.parameters = QByteArray(300, 'q');
        replacePage();
        break;
    case Failure::RedirectionToFile:
        server->route("/update.htm", {.status = "302 Found", .headers = {"Location: file:///etc/hostname"}});
        break;
    case Failure::SixRedirections:
        // Sends /update.htm to /r1.htm and so on up to /r5.htm to /r6.htm, six redirections where
        // five are allowed. The page at the end is good, so the count alone is what fails. These
        // are HTTP redirections, counted apart from the mxRedirection forwardings above.
        for (int i = 0; i < 6; ++i) {
            const QString from = i == 0 ? QStringLiteral("/update.htm") : QStringLiteral("/r%1.htm").arg(i);
            server->route(from,
                          {.status = "302 Found", .headers = {"Location: /r" + QByteArray::number(i + 1) + ".htm"}});
        }
        server->route("/r6.htm", {.body = page(offer)});
        break;
    case Failure::FileRedirectedToFile:
        // Points at a file that exists on nearly every Unix system, so following the redirection
        // would find something to read. The file name has already been announced by then, hence
        // the Download stage of this row.
        server->route("/files/setup.sh", {.status = "302 Found", .headers = {"Location: file:///bin/sh"}});
        break;
    }

    QVERIFY(!check());
    QStringList expected{"before get info"};
    // The version comes from the offer as the case left it, so the row with the older release
    // expects the question to say 4.4.
    if (stage != Stage::Page)
        expected << "update available 4.2 " + QString::fromLatin1(offer.version) << "information window &OK";
    if (stage == Stage::Download) {
        // Checks the announced path and that its folder was removed, and does so before
        // destination() is used in the expected list; with no notice at all it fails here.
        verifyOwnFolder(false);
        expected << "client file name " + destination();
    }
    expected << "download error";
    QCOMPARE(events, expected);
    QVERIFY(QDir(tempHome->path()).isEmpty());
    // The test's folder being empty says nothing about the place above it, where a name with ../
    // in it would have put the file.
    QVERIFY(!QFile::exists(QDir(tempHome->path()).filePath("../setup.sh")));
}

void TestWebUpdate::temporaryFolderOthersCanChange_data()
{
    // The layout is an octal mode for the folder, with the mode of a folder inside it after a
    // slash: "0777/0700" is a private folder in one that all can write. "other" is not a mode but
    // means a folder owned by someone else.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("used");
    QTest::addRow("writable by all with the sticky bit, as /tmp") << "1777" << true;
    QTest::addRow("writable by all, no sticky bit") << "0777" << false;
    QTest::addRow("writable by its group") << "0770" << false;
    QTest::addRow("inside a folder writable by all") << "0777/0700" << false;
    QTest::addRow("another user's") << "other" << false;
}

// In a temporary folder that others could change, they could put a folder
// of their own in place of the check's: the update is not fetched there.
void TestWebUpdate::temporaryFolderOthersCanChange()
{
    QFETCH(QString, layout);
    QFETCH(bool, used);
    QString folder = tempHome->filePath("shared");
    QVERIFY(QDir().mkdir(folder));
    const QByteArray native = QFile::encodeName(folder);
    if (layout == "other") {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user here");
        // The mode 0755 lets only the owner write, so the rows' other ground for refusal is absent
        // and just the foreign owner is left to object to.
        QCOMPARE(::chmod(native.constData(), 0755), 0);
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    } else {
        const QStringList modes = layout.split('/');
        // chmod() sets the mode exactly, whereas the one mkdir() gives is reduced by the umask.
        // The text is read in base 8, so "1777" keeps its leading sticky bit.
        QCOMPARE(::chmod(native.constData(), mode_t(modes[0].toUInt(nullptr, 8))), 0);
        if (modes.size() > 1) {
            folder += "/inner";
            QVERIFY(QDir().mkdir(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(modes[1].toUInt(nullptr, 8))), 0);
        }
    }
    // Replaces the folder set in init(). It lies inside the test's own one, so cleanup() removes
    // it along with everything else.
    qputenv("TMPDIR", QFile::encodeName(folder));
    serveRelease({}, GoodComment);

    QCOMPARE(check(), used);
    if (used) {
        // Section 0 to -2 drops the last part of the path: from /t/shared/calvane-update-x it
        // leaves /t/shared, the folder that was to be used.
        QCOMPARE(QFileInfo(destination()).absolutePath().section('/', 0, -2), QFileInfo(folder).canonicalFilePath());
        QCOMPARE(events.last(), "after download " + destination());
    } else {
        // No file name is announced: the folder is judged before a place in it is chosen. The
        // person has been asked and has accepted by then, so the end has to be an error and not
        // silence.
        QCOMPARE(events, eventsUpToQuestion() + QStringList({"information window &OK", "download error"}));
        QVERIFY(QDir(folder).isEmpty());
        QVERIFY(!server->requestedPaths().contains("/files/setup.sh"));
    }
}

void TestWebUpdate::redirections_data()
{
    QTest::addColumn<QString>("redirected"); // "page", "file" or "signature"
    QTest::addColumn<int>("hops");
    // Three transfers with 1, 2 and 5 redirections make nine rows. 5 is the most that is allowed;
    // the sixth is left to the failure rows.
    for (const char *what : {"page", "file", "signature"}) {
        for (int hops : {1, 2, 5})
            QTest::addRow("%s through %d", what, hops) << what << hops;
    }
}

// Redirections are followed up to five, one request each, to any web
// address; the first and last requests are the ones a direct fetch makes.
void TestWebUpdate::redirections()
{
    QFETCH(QString, redirected);
    QFETCH(int, hops);
    serveRelease({}, GoodComment);
    const QString target = redirected == "page"   ? "/update.htm"
                           : redirected == "file" ? "/files/setup.sh"
                                                  : "/files/setup.sh.minisig";
    const QString moved = "/moved" + target;
    // Puts the real content at the end of the chain. The loop below then replaces the answer at
    // the original address with a redirection.
    server->route(moved, {.body = redirected == "page"   ? page({})
                                  : redirected == "file" ? Release
                                                         : key.sign(Release, GoodComment)});
    QList<QByteArray> expected{"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"};
    // Where the redirected request stands among the three. Each hop adds its request right after
    // it, and the requests that follow move back by one.
    const qsizetype at = expected.indexOf(target.toUtf8());
    QString from = target;
    // For the file with two hops: /files/setup.sh answers 301 with the full address of
    // /hop1/files/setup.sh, and that answers 307 with just the path /moved/files/setup.sh. The
    // signature is still asked for at its original address, not beside the place the file was
    // moved to.
    for (int hop = 1; hop <= hops; ++hop) {
        const QString to = hop == hops ? moved : QStringLiteral("/hop%1%2").arg(hop).arg(target);
        // Absolute and relative addresses both.
        const QByteArray location = hop % 2 ? server->url(to).toEncoded() : to.toUtf8();
        server->route(from, {.status = hop % 2 ? "301 Moved Permanently" : "307 Temporary Redirect",
                             .headers = {"Location: " + location},
                             .body = "<html>moved</html>"});
        expected.insert(at + hop, to.toUtf8());
        from = to;
    }
    QVERIFY(check());
    QCOMPARE(events.last(), "after download " + destination());
    QCOMPARE(server->requestedPaths(), expected);
}

void TestWebUpdate::secondCheckDuringTransferDoesNothing()
{
    serveRelease({}, GoodComment);
    // Begins as true, so the test fails if the second check was never tried, and not only if it
    // went ahead.
    bool secondResult = true;
    TestHttpServer::Response file{.body = Release};
    file.trickleMs = 5;
    // Called by the server while the first check is waiting in its event loop for the file, so
    // CheckForUpdates() is entered again from within itself. It must return false at once and
    // leave the first check as it is.
    file.onRequest = [&] {
        events << "second check";
        secondResult = component->CheckForUpdates();
    };
    server->route("/files/setup.sh", file);
    QVERIFY(check());
    QVERIFY(!secondResult);
    // The second check must not even get as far as its first event, while the first one still runs
    // to its end below.
    QCOMPARE(events.count("before get info"), 1);
    QCOMPARE(events.count("second check"), 1);
    QCOMPARE(events.last(), "after download " + destination());
}

// A file that keeps coming is not cut however long it takes; only the page
// and the signature have an overall limit.
void TestWebUpdate::slowFileHasNoDeadline()
{
    serveRelease({}, GoodComment);
    component->Limits.transfer = std::chrono::milliseconds(1000);
    TestHttpServer::Response file{.body = Release};
    file.trickleMs = 50; // some 60 bytes: at least 3 seconds
    server->route("/files/setup.sh", file);
    // The limit set above covers the page and the signature alone; the file takes longer than that
    // and must still come through whole. The gaps between its bytes stay far below the limit on
    // silence.
    QVERIFY(check());
    QCOMPARE(events.last(), "after download " + destination());
}

// Each transfer, the page, the file and its signature, begins, reports its
// bytes in order and ends; the file's length is known from the start.
void TestWebUpdate::progressComesInOrder()
{
    serveRelease({}, GoodComment);
    TestHttpServer::Response file{.body = Release};
    // The short pause between bytes spreads the body over several reads, so that there is progress
    // to see between the beginning and the end.
    file.trickleMs = 2;
    server->route("/files/setup.sh", file);
    QStringList transfers;
    QList<std::pair<qint64, qint64>> progress;
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this, [&](TmxWebUpdate::TransferKind kind) {
        transfers << QString::fromLatin1(QMetaEnum::fromType<TmxWebUpdate::TransferKind>().valueToKey(int(kind)));
    });
    connect(component.get(), &TmxWebUpdate::OnTransferEnded, this, [&] { transfers << "ended"; });
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [&](qint64 received, qint64 total) {
        // The last entry tells which transfer is running, so reports of the page and the signature
        // are left out. A transfer that reported progress before its start was announced would be
        // counted under the wrong name or none.
        if (transfers.last() == "File")
            progress.append({received, total});
    });
    QVERIFY(check());

    QCOMPARE(transfers, QStringList({"Page", "ended", "File", "ended", "Signature", "ended"}));
    const qint64 length = Release.size();
    // At least the start at 0, one report in between and the end. Without one in between, the loop
    // below would prove nothing about the order.
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.first(), std::make_pair(qint64(0), length));
    QCOMPARE(progress.last(), std::make_pair(length, length));
    for (qsizetype i = 1; i < progress.size(); ++i) {
        // Each report must bring new bytes; a repeated count fails as much as one that goes back.
        // The total stays the same from the first report on.
        QVERIFY(progress[i].first > progress[i - 1].first);
        QCOMPARE(progress[i].second, length);
    }
}

void TestWebUpdate::cancelStopsEveryTransfer_data()
{
    QTest::addColumn<TmxWebUpdate::TransferKind>("kind");
    QTest::addRow("page") << TmxWebUpdate::TransferKind::Page;
    QTest::addRow("file") << TmxWebUpdate::TransferKind::File;
    QTest::addRow("signature") << TmxWebUpdate::TransferKind::Signature;
}

// Cancel ends the check at once whatever it is transferring: quietly (the
// person knows why), with nothing left behind and nothing started; the next
// check starts afresh.
void TestWebUpdate::cancelStopsEveryTransfer()
{
    QFETCH(TmxWebUpdate::TransferKind, kind);
    serveRelease({}, GoodComment);
    // The transfer to cancel would take minutes; the others come at once.
    const QString path = kind == TmxWebUpdate::TransferKind::Page   ? "/update.htm"
                         : kind == TmxWebUpdate::TransferKind::File ? "/files/setup.sh"
                                                                    : "/files/setup.sh.minisig";
    const QByteArray body = kind == TmxWebUpdate::TransferKind::Page   ? page({})
                            : kind == TmxWebUpdate::TransferKind::File ? Release
                                                                       : key.sign(Release, GoodComment);
    TestHttpServer::Response slow{.body = body};
    // One second for each piece of the body leaves ample time to cancel in the middle, and a check
    // that did not stop would run on for very long.
    slow.trickleMs = 1000;
    server->route(path, slow);
    // Empty until a transfer begins, and an empty value is equal to no kind. The comparison in the
    // progress handler therefore needs no case of its own for that.
    std::optional<TmxWebUpdate::TransferKind> running;
    int started = 0;
    int ended = 0;
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this, [&](TmxWebUpdate::TransferKind what) {
        running = what;
        ++started;
    });
    connect(component.get(), &TmxWebUpdate::OnTransferEnded, this, [&] { ++ended; });
    bool cancelling = true;
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [&](qint64 received, qint64) {
        // Cancel() is called from inside one of the component's own signals while check() has not
        // yet returned. Waiting for the first byte makes sure that the transfer is really under
        // way.
        if (cancelling && running == kind && received > 0)
            component->Cancel();
    });

    QVERIFY(!check());
    QStringList expected{"before get info"};
    if (kind != TmxWebUpdate::TransferKind::Page)
        expected = eventsUpToQuestion() + QStringList({"information window &OK", "client file name " + destination()});
    // There is no "download error" at the end of the list: that is how a cancelled check differs
    // from a failed one.
    QCOMPARE(events, expected);
    QCOMPARE(running, kind);
    // The cancelled transfer has to report its end as well, or a progress window opened at its
    // start would stay up.
    QCOMPARE(ended, started);
    QVERIFY(QDir(tempHome->path()).isEmpty()); // nothing left, nothing started

    // Cancel between checks changes nothing; the next check goes through.
    cancelling = false;
    component->Cancel();
    // Puts quick answers back in place of the slow one. The progress handler is still connected,
    // which is why the flag had to be cleared before this second check.
    serveRelease({}, GoodComment);
    events.clear();
    QVERIFY2(check(), qPrintable(events.join(" | ")));
    QCOMPARE(events.last(), "after download " + destination());
}

void TestWebUpdate::fileOfTheNameInTheTemporaryFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("the signed release, from an earlier check") << "release";
    QTest::addRow("other bytes") << "other bytes";
    QTest::addRow("a link") << "link";
}

// A file of the update's name directly in the temporary folder (an earlier
// version's download, or something put there to be run) is neither used
// nor touched: the update is downloaded into the check's own folder.
void TestWebUpdate::fileOfTheNameInTheTemporaryFolder()
{
    QFETCH(QString, kind);
    serveRelease({}, GoodComment);
    const QString taken = QDir(tempHome->path()).filePath("setup.sh");
    const QString elsewhere = QDir(tempHome->path()).filePath("elsewhere.sh");
    {
        // For the link row the bytes go into elsewhere.sh and setup.sh becomes a link to it. The
        // inner block closes the file before anything reads it.
        QFile file(kind == "link" ? elsewhere : taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each script leaves its own mark if it is run: the release an .args file, the other one a
        // .ran file. The end of the test looks for both.
        file.write(kind == "release" ? Release : QByteArray("#!/bin/sh\necho other > \"$0.ran\"\n"));
    }
    if (kind == "link")
        QVERIFY(QFile::link(elsewhere, taken));
    // Reads through the link if there is one, so the same comparison after the check also notices
    // bytes written to the file behind it.
    const QByteArray before = [&] {
        QFile file(taken);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QVERIFY(check());
    verifyOwnFolder();
    QCOMPARE(server->requestedPaths(),
             QList<QByteArray>({"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"}));
    QCOMPARE(QFileInfo(taken).isSymLink(), kind == "link");
    QFile after(taken);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QFile arguments(destination() + ".args");
    // Waits until the right copy has run. Only then do the missing marks beside the other files
    // mean that those were not started, and not that it was too early to tell.
    QTRY_VERIFY(arguments.exists() && arguments.size() > 0);
    QVERIFY(!QFile::exists(taken + ".args"));
    QVERIFY(!QFile::exists(taken + ".ran") && !QFile::exists(elsewhere + ".ran"));
}

void TestWebUpdate::cancelAtTheFilesFirstByte()
{
    fileProgress.clear();
    // Shared between the two lambdas and owned by them, because both go on being called after this
    // function has returned. A local variable caught by reference would be gone by then.
    auto running = std::make_shared<TmxWebUpdate::TransferKind>(TmxWebUpdate::TransferKind::Page);
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this,
            [running](TmxWebUpdate::TransferKind kind) { *running = kind; });
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [this, running](qint64 received, qint64) {
        if (*running != TmxWebUpdate::TransferKind::File)
            return;
        fileProgress << received;
        // A report of 0 bytes is recorded but does not cancel. The tests expect an empty list, so
        // it would fail them too. A cancel also leaves the "download error" out of the events,
        // which shows up in their comparison.
        if (received > 0)
            component->Cancel();
    });
}

void TestWebUpdate::encodedBodiesAreDecoded_data()
{
    QTest::addColumn<QString>("coding");
    QTest::addColumn<QString>("what"); // "page", "file", "signature" or "all"
    // Three codings for each of the three transfers alone and for all together, twelve rows. Both
    // kinds of deflate are sent under the same name, so the receiver has to tell them apart from
    // the data.
    for (const char *coding : {"gzip", "deflate", "raw deflate"}) {
        for (const char *what : {"page", "file", "signature", "all"})
            QTest::addRow("%s, %s", coding, what) << coding << what;
    }
}

// A server may send a body compressed though "identity" was asked for:
// it is decoded, and the file holds, and is verified as, the decoded bytes.
void TestWebUpdate::encodedBodiesAreDecoded()
{
    QFETCH(QString, coding);
    QFETCH(QString, what);
    // Large enough to come in several blocks.
    const QByteArray release = Release + QByteArray(3 << 20, '#') + "\n";
    const QByteArray header = "Content-Encoding: " + QByteArray(coding == "gzip" ? "gzip" : "deflate");
    const auto body = [&](const QString &part, const QByteArray &plain) {
        TestHttpServer::Response response{.body = plain};
        // Compresses only the part the row names and sends the rest plain, so a mistake in the
        // decoding shows which transfer it belongs to.
        if (what == part || what == "all")
            response = {.headers = {header}, .body = encoded(plain, coding)};
        return response;
    };
    server->route("/update.htm", body("page", page({})));
    server->route("/files/setup.sh", body("file", release));
    // The signature is made over the release as it is before compression, so it verifies only if
    // the decoded bytes are what was checked. The signature file itself may be sent compressed as
    // well.
    server->route("/files/setup.sh.minisig", body("signature", key.sign(release, GoodComment)));
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
    bool inFile = false;
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this,
            [&](TmxWebUpdate::TransferKind kind) { inFile = kind == TmxWebUpdate::TransferKind::File; });
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [&](qint64 received, qint64 total) {
        if (inFile) {
            lastReceived = received;
            lastTotal = total;
        }
    });

    QVERIFY2(check(), qPrintable(events.join(" | ")));
    QCOMPARE(events.last(), "after download " + destination());
    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == release);
    // The progress counts the bytes as sent, up to their announced length.
    const qint64 sent = what == "file" || what == "all" ? encoded(release, coding).size() : release.size();
    QCOMPARE(lastReceived, sent);
    QCOMPARE(lastTotal, sent);
}

// A file announced larger than the temporary folder's file system has room
// for is not fetched at all: the download error, nothing left behind.
void TestWebUpdate::fileLargerThanTheFreeSpaceIsNotFetched()
{
    serveRelease({}, GoodComment);
    // The announced length is built from this figure, since the size of the disk the tests run on
    // is not known beforehand.
    const qint64 free = freeBytes(tempHome->path());
    QVERIFY(free > 0);
    // Well beyond: other programs may free some space meanwhile.
    TestHttpServer::Response file{.headers = {"Content-Length: " + QByteArray::number(free + (qint64(1) << 40))},
                                  .body = Release,
                                  .lengthHeader = false};
    // Only the headers are sent. A check that did not refuse the length would wait for a body that
    // never comes, until the limit on silence set below ends it.
    file.stallAfter = 0;
    server->route("/files/setup.sh", file);
    component->Limits.silence = std::chrono::milliseconds(5000);
    cancelAtTheFilesFirstByte();

    QVERIFY(!check());
    // The file name is announced before the request is made, so it is in the list even though the
    // file is then refused for its length.
    QCOMPARE(events,
             eventsUpToQuestion()
                 + QStringList({"information window &OK", "client file name " + destination(), "download error"}));
    QCOMPARE(fileProgress, QList<qint64>());
    QVERIFY(QDir(tempHome->path()).isEmpty());
    // The file's address was asked for, since its length is known only from the answer. The
    // signature was not, as there was nothing to verify.
    QCOMPARE(server->requestedPaths(), QList<QByteArray>({"/update.htm", "/files/setup.sh"}));
}

void TestWebUpdate::fullDiskEndsTheDownload_data()
{
    QTest::addColumn<QString>("when");
    QTest::addRow("larger than the disk, from nginx") << "before";
    QTest::addRow("the disk fills during the transfer") << "during";
}

// On a small file system of its own (a 16 MiB tmpfs): a release that
// cannot fit is refused before its transfer; one that fits when it starts
// ends with the download error when a write finds the disk full. Nothing
// of the release is left behind either way.
void TestWebUpdate::fullDiskEndsTheDownload()
{
    QFETCH(QString, when);
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root: CI runs the tests as root, elsewhere run this one with sudo");
    const QString folder = tempHome->filePath("small");
    // A local of the test function, so the unmount happens on every way out of it, a failed
    // QVERIFY included.
    const SmallFileSystem small(folder, 16 << 20);
    QVERIFY2(small.mounted(), qPrintable("cannot mount a tmpfs: " + small.error()));
    qputenv("TMPDIR", QFile::encodeName(folder));

    Offer offer;
    offer.download = nginx->url("http", "/files/setup.sh").toEncoded();
    QVERIFY(nginx->serve("/update.htm", page(offer)));
    // Sparse on the server's side.
    const qint64 size = when == "before" ? 24 << 20 : 12 << 20;
    QVERIFY(nginx->serve("/files/setup.sh", Release));
    // Growing the file adds zero bytes without taking up space for them. At 24 MiB it cannot fit
    // the 16 MiB disk; at 12 MiB it can, until the filler takes the rest.
    QVERIFY(QFile::resize(nginx->filePath("/files/setup.sh"), size));
    // Signed over the script with the same zero bytes after it, so the release is a genuine one in
    // both rows and only the lack of space can fail the check.
    QVERIFY(nginx->serve("/files/setup.sh.minisig",
                         key.sign(Release + QByteArray(size - Release.size(), '\0'), GoodComment)));
    nginxRequestsBefore = nginx->requests().size();
    component->ProductInfo.URL = nginx->url("http", "/update.htm").toString();
    QList<qint64> progress;
    bool inFile = false;
    bool filled = false;
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this,
            [&](TmxWebUpdate::TransferKind kind) { inFile = kind == TmxWebUpdate::TransferKind::File; });
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [&](qint64 received, qint64) {
        if (!inFile)
            return;
        progress << received;
        // The first bytes to arrive are the moment to fill the disk: the room was there when the
        // transfer was allowed to begin, and a later write finds none.
        if (received > 0 && !filled && when == "during")
            filled = fillUp(folder);
    });

    QVERIFY(!check());
    QCOMPARE(events,
             eventsUpToQuestion()
                 + QStringList({"information window &OK", "client file name " + destination(), "download error"}));
    if (when == "before") {
        QCOMPARE(progress, QList<qint64>());
        QVERIFY(QDir(folder).isEmpty());
    } else {
        // Makes sure that the disk was really full. Otherwise a check that failed for another
        // reason would pass this test.
        QVERIFY(filled);
        QVERIFY(progress.size() >= 2);
        QVERIFY(progress.last() < size);
        // Only the test's own filler may remain; neither the part of the release already written
        // nor the check's folder is left.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"filler"});
    }
    // The file never arrived whole, so its signature must not have been fetched.
    QVERIFY(!nginxRequests().contains("http /files/setup.sh.minisig 200"));
}

// A compressed file's announced length is that of its compressed body:
// what it decodes to may take half of the free space and no more (a 32 MiB
// tmpfs; 5 MiB on the wire that decode to 65).
void TestWebUpdate::encodedFileDoesNotFillTheDisk()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root: CI runs the tests as root, elsewhere run this one with sudo");
    const QString folder = tempHome->filePath("small");
    const SmallFileSystem small(folder, 32 << 20);
    QVERIFY2(small.mounted(), qPrintable("cannot mount a tmpfs: " + small.error()));
    qputenv("TMPDIR", QFile::encodeName(folder));
    // The fixed seed gives the same bytes in every run, so the compressed size does not change
    // from one run to the next.
    QRandomGenerator random(35);
    QByteArray release = Release;
    QByteArray noise(16 << 10, Qt::Uninitialized);
    // Each round adds 192 KiB of one repeated character and 16 KiB of noise. 320 rounds make 65
    // MiB, of which only the 5 MiB of noise resist compression. Spreading the noise evenly makes
    // the decoded data grow much faster than the bytes that arrive, all through the transfer.
    for (int i = 0; i < 320; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        release += QByteArray(192 << 10, '#') + noise;
    }
    const QByteArray body = encoded(release, "gzip");
    const qint64 freeAtStart = freeBytes(folder);
    // The two conditions the test stands on: the announced length passes the check made before the
    // transfer, and the decoded file is more than the disk can hold. So only a limit kept while
    // decoding can stop it in time.
    QVERIFY(body.size() < freeAtStart / 2);
    QVERIFY(release.size() > freeAtStart);
    server->route("/update.htm", {.body = page({})});
    server->route("/files/setup.sh", {.headers = {"Content-Encoding: gzip"}, .body = body});
    server->route("/files/setup.sh.minisig", {.body = key.sign(release, GoodComment)});
    qint64 leastFree = freeAtStart;
    bool inFile = false;
    connect(component.get(), &TmxWebUpdate::OnTransferStarted, this,
            [&](TmxWebUpdate::TransferKind kind) { inFile = kind == TmxWebUpdate::TransferKind::File; });
    connect(component.get(), &TmxWebUpdate::OnTransferProgress, this, [&](qint64, qint64) {
        // Looks at the free space at each report and keeps the lowest value. The partial file is
        // gone by the end, so a look after the check would show nothing.
        if (inFile)
            leastFree = std::min(leastFree, freeBytes(folder));
    });

    QVERIFY(!check());
    QCOMPARE(events.last(), QStringLiteral("download error"));
    QVERIFY(QDir(folder).isEmpty());
    // A compressed file may take half of the free space once decoded; one
    // block's worth of slack.
    QVERIFY2(leastFree >= freeAtStart / 2 - (1 << 20),
             qPrintable(QStringLiteral("%1 MiB free at one point, of %2 MiB; %3 MiB announced")
                            .arg(leastFree >> 20)
                            .arg(freeAtStart >> 20)
                            .arg(body.size() >> 20)));
}

// The parameter hides the member function page() inside this function, so callers build the page
// and hand it over. A QVERIFY that fails here leaves only this helper, and the test that called it
// runs on, marked as failed.
void TestWebUpdate::serveReleaseFromNginx(const QByteArray &page)
{
    QVERIFY(nginx->serve("/update.htm", page));
    QVERIFY(nginx->serve("/files/setup.sh", Release));
    QVERIFY(nginx->serve("/files/setup.sh.minisig", key.sign(Release, GoodComment)));
    // Comes last, so that what is in nginx's log from earlier tests is left out and all that the
    // coming check asks for is counted.
    nginxRequestsBefore = nginx->requests().size();
}

void TestWebUpdate::nginxServesTheUpdate_data()
{
    QTest::addColumn<QString>("port");
    QTest::addRow("http") << "http";
    QTest::addRow("https") << "https";
    QTest::addRow("https offering HTTP/2") << "http2";
}

void TestWebUpdate::nginxServesTheUpdate()
{
    QFETCH(QString, port);
    Offer offer;
    offer.download = "files/setup.sh"; // beside the page, on its scheme
    serveReleaseFromNginx(page(offer));
    component->ProductInfo.URL = nginx->url(port, "/update.htm").toString();

    QVERIFY(check());
    QCOMPARE(events.last(), "after download " + destination());
    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), Release);
    // Retried for a while, because nginx may write its log line a moment after the client has the
    // answer. The relative download address shows here too: all three requests came in on the
    // row's own port.
    QTRY_COMPARE(nginxRequests(), QStringList({port + " /update.htm 200", port + " /files/setup.sh 200",
                                               port + " /files/setup.sh.minisig 200"}));
    // The file always over HTTP/1.1, whose read buffer Qt bounds; the page
    // and the signature over what the server offers.
    const QString offered = port == "http2" ? "HTTP/2.0" : "HTTP/1.1";
    // Only the http2 row tells the two cases apart: the page and signature come over HTTP/2.0 and
    // the file between them over HTTP/1.1. In the other rows all three are HTTP/1.1.
    QCOMPARE(nginxProtocols(), QStringList({port + " /update.htm " + offered, port + " /files/setup.sh HTTP/1.1",
                                            port + " /files/setup.sh.minisig " + offered}));
}

void TestWebUpdate::nginxBadCertificatesAreRefused_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("forThePage"); // else for the file
    for (const char *port : {"self-signed", "expired", "wrong-host"}) {
        QTest::addRow("%s, the page", port) << port << true;
        QTest::addRow("%s, the file", port) << port << false;
    }
}

void TestWebUpdate::nginxBadCertificatesAreRefused()
{
    QFETCH(QString, port);
    QFETCH(bool, forThePage);
    Offer offer;
    // The bad certificate is put in the way of either the page or the file, and the other one uses
    // the good https port. With a bad one for the file, the page still gets through and the events
    // go as far as the file name.
    offer.download = nginx->url(forThePage ? "https" : port, "/files/setup.sh").toEncoded();
    serveReleaseFromNginx(page(offer));
    component->ProductInfo.URL = nginx->url(forThePage ? port : "https", "/update.htm").toString();

    QVERIFY(!check());
    QStringList expected{"before get info"};
    if (!forThePage)
        expected = eventsUpToQuestion() + QStringList({"information window &OK", "client file name " + destination()});
    QCOMPARE(events, expected + QStringList{"download error"});
    QVERIFY(QDir(tempHome->path()).isEmpty());
    // The handshake failed: no request reached the server.
    QCOMPARE(nginxRequests(), forThePage ? QStringList() : QStringList{"https /update.htm 200"});
}

void TestWebUpdate::nginxHttpsNeverContinuesOverHttp_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Stage>("stage");
    QTest::addRow("the page redirected to http") << "page redirected" << Stage::Page;
    QTest::addRow("a forwarding address on http") << "forwarding" << Stage::Page;
    QTest::addRow("a download address on http") << "download" << Stage::BeforeNotice;
    QTest::addRow("the file redirected to http") << "file redirected" << Stage::Download;
    QTest::addRow("the signature redirected to http") << "signature redirected" << Stage::Download;
}

// Once a check has begun on https, each of its requests stays on https;
// the same files are there over http, and nothing asks for them.
void TestWebUpdate::nginxHttpsNeverContinuesOverHttp()
{
    QFETCH(QString, how);
    QFETCH(Stage, stage);
    Offer offer;
    offer.download = "/files/setup.sh";
    // Each value of `how` puts the step to http in one place and leaves everything before it on
    // https, so the check has to notice it just there and not earlier.
    if (how == "download")
        offer.download = nginx->url("http", "/files/setup.sh").toEncoded();
    else if (how == "file redirected")
        offer.download = "/tohttp/files/setup.sh";
    else if (how == "signature redirected")
        offer.download = "/sigtohttp/files/setup.sh";
    serveReleaseFromNginx(page(offer));
    QString start = "/update.htm";
    if (how == "page redirected") {
        start = "/tohttp/update.htm";
    } else if (how == "forwarding") {
        // The forwarding page itself comes over https and names the full http address of the real
        // page, which exists and would make a good offer.
        QVERIFY(nginx->serve("/forward.htm", metaLine("mxRedirection", nginx->url("http", "/update.htm").toEncoded())));
        start = "/forward.htm";
    }
    component->ProductInfo.URL = nginx->url("https", start).toString();

    QVERIFY(!check());
    QStringList expected{"before get info"};
    // The download address is looked at after the information window and before a file name is
    // announced, so that row gets the first addition but not the second.
    if (stage != Stage::Page)
        expected = eventsUpToQuestion() + QStringList{"information window &OK"};
    if (stage == Stage::Download)
        expected << "client file name " + destination();
    QCOMPARE(events, expected + QStringList{"download error"});
    QVERIFY(QDir(tempHome->path()).isEmpty());
    // Waits for at least one logged request: with an empty list the loop below would pass without
    // having looked at anything.
    QTRY_VERIFY(!nginxRequests().isEmpty());
    for (const QString &request : nginxRequests())
        QVERIFY2(request.startsWith("https "), qPrintable(nginxRequests().join(", ")));
}

void TestWebUpdate::nginxRedirectionChains_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("hops");
    for (const char *port : {"http", "https"}) {
        // Starts at two and goes one past the limit, so each port has four rows that succeed and
        // one, with six, that must fail.
        for (int hops = 2; hops <= 6; ++hops)
            QTest::addRow("%s, %d redirections", port, hops) << port << hops;
    }
}

// Up to five redirections are followed, each with one request; a sixth
// ends the check. The file and its signature are redirected as the page.
void TestWebUpdate::nginxRedirectionChains()
{
    QFETCH(QString, port);
    QFETCH(int, hops);
    Offer offer;
    offer.download = QStringLiteral("/hop%1/files/setup.sh").arg(hops).toUtf8();
    serveReleaseFromNginx(page(offer));
    component->ProductInfo.URL = nginx->url(port, QStringLiteral("/hop%1/update.htm").arg(hops)).toString();

    const bool followed = hops <= 5;
    QCOMPARE(check(), followed);
    QStringList expected;
    for (const QString &path : QStringList({"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"})) {
        // The number in the path counts down: /hop2/update.htm leads to /hop1/update.htm and that
        // to /update.htm, two answers of 302 and then one of 200. The signature goes through a
        // chain of its own, because its address is built on the download address and not on where
        // the file was found.
        for (int hop = hops; hop >= 1; --hop)
            expected << QStringLiteral("%1 /hop%2%3 302").arg(port).arg(hop).arg(path);
        // With six hops the page's own chain already ends the check. The expected list is then six
        // answers of 302 for the page and nothing for the file.
        if (!followed)
            break; // where the sixth redirection leads is not asked for
        expected << QStringLiteral("%1 %2 200").arg(port, path);
    }
    QTRY_COMPARE(nginxRequests(), expected);
    QCOMPARE(events.last(), followed ? "after download " + destination() : QStringLiteral("download error"));
}

void TestWebUpdate::nginxPrecompressedFiles_data()
{
    nginxServesTheUpdate_data();
}

// A static host that sends its pre-compressed copies (nginx's
// "gzip_static always") whatever the request accepts: the page, the file
// and the signature are each decoded.
void TestWebUpdate::nginxPrecompressedFiles()
{
    QFETCH(QString, port);
    Offer offer;
    offer.download = "files/setup.sh";
    const QByteArray release = Release + QByteArray(1 << 20, '#') + "\n";
    const QByteArray signature = key.sign(release, GoodComment);
    // nginx would send them to the later tests too.
    const auto removeCopies = qScopeGuard([this] {
        // A scope guard, so the copies are removed on every way out of the test, after a failed
        // QVERIFY too. nginx keeps its files for the whole run.
        for (const char *path : {"/update.htm", "/files/setup.sh", "/files/setup.sh.minisig"})
            QFile::remove(nginx->filePath(QString::fromLatin1(path) + ".gz"));
    });
    // The plain files have contents that could not pass as an update. If nginx sent one of them in
    // place of its .gz copy, the check would fail, so success proves that the compressed copies
    // were used.
    QVERIFY(nginx->serve("/update.htm", "not this one"));
    QVERIFY(nginx->serve("/update.htm.gz", encoded(page(offer), "gzip")));
    QVERIFY(nginx->serve("/files/setup.sh", "nor this"));
    QVERIFY(nginx->serve("/files/setup.sh.gz", encoded(release, "gzip")));
    QVERIFY(nginx->serve("/files/setup.sh.minisig", "nor this"));
    QVERIFY(nginx->serve("/files/setup.sh.minisig.gz", encoded(signature, "gzip")));
    nginxRequestsBefore = nginx->requests().size();
    component->ProductInfo.URL = nginx->url(port, "/update.htm").toString();

    QVERIFY2(check(), qPrintable(events.join(" | ")));
    QCOMPARE(events.last(), "after download " + destination());
    QFile file(destination());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == release);
    QTRY_COMPARE(nginxRequests(), QStringList({port + " /update.htm 200", port + " /files/setup.sh 200",
                                               port + " /files/setup.sh.minisig 200"}));
}

// A release larger than the free space of the temporary folder's file
// system (a sparse file on the server) ends before any byte of it is
// fetched.
void TestWebUpdate::nginxReleaseLargerThanTheDisk()
{
    Offer offer;
    offer.download = "files/setup.sh";
    serveReleaseFromNginx(page(offer));
    // Measured where the update would be written and not where nginx keeps its files; the huge
    // file needs next to no space on the server's side.
    const qint64 free = freeBytes(tempHome->path());
    QVERIFY(free > 0);
    // Well beyond: other programs may free some space meanwhile.
    QVERIFY2(QFile::resize(nginx->filePath("/files/setup.sh"), free + (qint64(1) << 40)),
             "the server's file system cannot hold a sparse file that large");
    component->ProductInfo.URL = nginx->url("http", "/update.htm").toString();
    cancelAtTheFilesFirstByte();

    QVERIFY(!check());
    QCOMPARE(events,
             eventsUpToQuestion()
                 + QStringList({"information window &OK", "client file name " + destination(), "download error"}));
    // Empty means that the length was refused before the transfer reported even its start. A
    // single byte received would have cancelled the check and shown up here.
    QCOMPARE(fileProgress, QList<qint64>());
    QVERIFY(QDir(tempHome->path()).isEmpty());
    // Replaces the huge sparse file with the small release, since nginx and its files outlive this
    // test function.
    QVERIFY(nginx->serve("/files/setup.sh", Release));
}

CALVANE_TEST_MAIN(TestWebUpdate, QApplication)
#include "tst_webupdate.moc"
