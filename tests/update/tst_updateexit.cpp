// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "app/startup.h"
#include "mainwindow/pagesdlg.h"
#include "mainwindow/updatecheck.h"
#include "testhttpserver.h"
#include "testmain.h"
#include "testsigning.h"
#include "update/tmxwebupdate.h"
#include "version.h"
#include "windows/downloadprogress.h"
#include "windows/frm_showinfoupdate.h"
#include "windows/helpform.h"

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// A release that would leave a mark beside itself if it ever ran.
const QByteArray Release = "#!/bin/sh\ntouch \"$0.ran\"\n" + QByteArray(4000, '#') + "\n";

// Where in the check Exit is chosen, and the box or transfer that shows it;
// "help": the help window, opened over the main window while the file
// comes in.
const QString Stages[] = {"page",        "file",       "signature", "question", "information",
                          "destination", "downloaded", "error",     "help"};

// The program as main() runs it, with its check pointed at the test's
// server and key, choosing Exit at one stage of the check in one way:
// "menu" (a click on the menu bar), "screen reader" (the menu item's
// accessible action, which works while a modal box is up) or "close" (the
// window manager's close request to the main window).
class ExitChooser : public QObject
{
public:
    ExitChooser(TPagesDlg *window, TmxWebUpdate *component, QString stage, QString way)
        : m_window(window), m_stage(std::move(stage)), m_way(std::move(way))
    {
        connect(component, &TmxWebUpdate::OnTransferStarted, this, [this](TmxWebUpdate::TransferKind kind) {
            static const char *const names[] = {"page", "file", "signature"};
            m_transfer = QLatin1String(names[int(kind)]);
            m_bytesSeen = false;
        });
        connect(component, &TmxWebUpdate::OnTransferProgress, this, [this](qint64 received, qint64) {
            if (received > 0 && (m_transfer == m_stage || (m_transfer == "file" && m_stage == "help"))) {
                m_bytesSeen = true;
                chooseWhenTransferShows();
            }
        });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return QObject::eventFilter(watched, event);
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            const QString text = box->text();
            const QString stage = text.contains("Do you want to update")            ? "question"
                                  : text.startsWith("Update will be downloaded to") ? "destination"
                                  : text == "Update has been downloaded."           ? "downloaded"
                                                                                    : "error";
            if (stage == m_stage)
                later([this] { chooseExit(); });
            else
                later([box] { QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton); }, box);
            if (stage != m_stage && stage != "question" && stage != "destination")
                std::printf("unexpected box: %s\n", qPrintable(text));
        } else if (auto *info = qobject_cast<Tfrm_ShowInfoUpdate *>(watched)) {
            if (m_stage == "information")
                later([this] { chooseExit(); });
            else
                later([info] { QTest::mouseClick(info->findChild<QPushButton *>("btn_OK"), Qt::LeftButton); }, info);
        } else if (qobject_cast<THelpForm *>(watched)) {
            later([this] { chooseExit(); });
        } else if (qobject_cast<DownloadProgress *>(watched)) {
            m_progressShown = true;
            chooseWhenTransferShows();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    template <typename Action>
    void later(Action action, QObject *context = nullptr)
    {
        QMetaObject::invokeMethod(context ? context : this, action, Qt::QueuedConnection);
    }

    // A transfer is held open once its first bytes came, with its
    // progress window showing.
    void chooseWhenTransferShows()
    {
        if (!m_bytesSeen || !m_progressShown || m_chosen)
            return;
        if (m_stage == "help")
            later([this] { m_window->findChild<QAction *>("Help1")->trigger(); });
        else
            later([this] { chooseExit(); });
    }

    void chooseExit()
    {
        if (m_chosen)
            return;
        m_chosen = true;
        std::printf("Exit at %s by %s\n", qPrintable(m_stage), qPrintable(m_way));
        std::fflush(stdout);
        QMenuBar *bar = m_window->menuBar();
        QAction *exit = m_window->findChild<QAction *>("Exit1");
        if (m_way == "menu") {
            const QPoint centre = bar->mapTo(m_window, bar->actionGeometry(exit).center());
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, centre);
        } else if (m_way == "screen reader") {
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(bar);
            for (int i = 0; i < menu->childCount(); ++i) {
                if (menu->child(i)->text(QAccessible::Name) == "Exit")
                    menu->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
        } else {
            // Through the platform, as a window manager's request comes.
            m_window->windowHandle()->close();
        }
    }

    TPagesDlg *m_window;
    QString m_stage;
    QString m_way;
    QString m_transfer;
    bool m_bytesSeen = false;
    bool m_progressShown = false;
    bool m_chosen = false;
};

// calvane ... --program STAGE WAY ADDRESS PUBLIC_KEY
int runProgram(int argc, char *argv[])
{
    TApplication application(argc, argv);
    application.setTitle(QLatin1String(version::ApplicationTitle));
    const QStringList arguments = application.arguments();
    const ProgramWindows windows = createProgramWindows();
    TPagesDlg *window = windows.PagesDlg.get();
    auto *updateCheck = window->findChild<UpdateCheck *>("UpdateCheck");
    updateCheck->setModulePath(QStringLiteral(CALVANE_TEST_WEBUPDATE_MODULE));
    updateCheck->setProgressDelay(std::chrono::milliseconds(0));
    TmxWebUpdate *component = updateCheck->component();
    if (!component)
        return 3;
    component->ProductInfo.URL = arguments[4];
    component->PublicKey = arguments[5].toLatin1();
    ExitChooser chooser(window, component, arguments[2], arguments[3]);
    window->show();
    QTimer::singleShot(0, window, [window] { window->findChild<QAction *>("Checkforupdates1")->trigger(); });
    const int exitCode = application.exec();
    std::printf("the event loop ended\n");
    return exitCode;
}

} // namespace

// Exit chosen at any moment of an update check ends the program: the
// program's own event loop ends, it starts nothing and leaves nothing in
// the temporary folder. The program runs in a process of its own.
class TestUpdateExit : public QObject
{
    Q_OBJECT

private slots:
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
};

void TestUpdateExit::exitEndsTheProgram_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("way");
    for (const QString &stage : Stages) {
        const bool transfer = stage == "page" || stage == "file" || stage == "signature";
        // While a modal box or window (the help window too) is up, only a
        // screen reader's action reaches the menu; a click or a close
        // request to the main window goes nowhere.
        for (const char *way : {"menu", "screen reader", "close"}) {
            if (transfer || QLatin1String(way) == "screen reader")
                QTest::addRow("%s, by %s", qPrintable(stage), way) << stage << QString::fromLatin1(way);
        }
    }
}

void TestUpdateExit::exitEndsTheProgram()
{
    QFETCH(QString, stage);
    QFETCH(QString, way);
    TestHttpServer server;
    TestSigningKey key = TestSigningKey::generate();
    const QByteArray page = "<META NAME=\"mxProduct\" CONTENT=\"Calvane\">\n<META NAME=\"mxVersion\" CONTENT=\"4.3\">\n"
                            "<META NAME=\"mxDownload\" CONTENT=\"/files/setup.sh\">\n"
                            "<META NAME=\"mxClientSideName\" CONTENT=\"setup.sh\">\n<p>Version 4.3 is out.</p>\n";
    // The transfer of the stage sends its first bytes and is held open.
    const auto response = [&](const QString &transfer, const QByteArray &body) {
        TestHttpServer::Response served{.body = body};
        if (transfer == stage || (transfer == "file" && stage == "help"))
            served.stallAfter = 10;
        return served;
    };
    server.route("/update.htm", stage == "error" ? TestHttpServer::Response{.status = "500 Internal Server Error",
                                                                            .body = "<html>Oops</html>"}
                                                 : response("page", page));
    server.route("/files/setup.sh", response("file", Release));
    server.route("/files/setup.sh.minisig", response("signature", key.sign(Release, "version=4.3 file=setup.sh")));

    QTemporaryDir temporaryFolder;
    QTemporaryDir configHome;
    QTemporaryDir runtimeFolder; // else Qt makes one in the temporary folder
    QVERIFY(temporaryFolder.isValid() && configHome.isValid() && runtimeFolder.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporaryFolder.path());
    environment.insert("XDG_CONFIG_HOME", configHome.path());
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    QSignalSpy finished(&program, &QProcess::finished);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--program", stage, way, server.url("/update.htm").toString(), key.publicKeyLine()});
    QVERIFY(program.waitForStarted());
    // The test's server answers meanwhile. The limit is only there to
    // report a program that never ends, instead of hanging.
    const bool ended = finished.wait(60'000);
    const QByteArray output = program.readAllStandardOutput();
    const QByteArray errors = program.readAllStandardError();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, qPrintable("the program did not end:\n" + output + errors));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(output + errors));
    QCOMPARE(QString::fromUtf8(output), QStringLiteral("Exit at %1 by %2\nthe event loop ended\n").arg(stage, way));
    // Nothing downloaded, started or left behind.
    QDirIterator left(temporaryFolder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    QStringList leftBehind;
    while (left.hasNext())
        leftBehind << left.next();
    QVERIFY2(leftBehind.isEmpty(), qPrintable(leftBehind.join(" ")));
    // Exit saves the settings first; a close request does not.
    QFile settings(configHome.filePath("Software/Brantwick.ini"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll().contains("Decimal Number="), way != "close");
}

int main(int argc, char *argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);
    calvanetest::preferOffscreenPlatform();
    QCoreApplication application(argc, argv);
    TestUpdateExit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateexit.moc"
