// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "buildsettings.h"
#include "controls/messagebox.h"
#include "controls/tjdurllabel.h"
#include "controls/tpagecontrol.h"
#include "openedlinks.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"
#include "windows/form_message.h"
#include "windows/helpform.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <stdexcept>

// What a screen reader finds of the links, the pictures and the message
// boxes' icons: the links are links, whose action opens them as a click
// does; every picture and icon has a name, or is hidden from the tree.
class TestLinksAndPictures : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linksAreLinks_data();
    void linksAreLinks();
    void picturesAreNamed_data();
    void picturesAreNamed();
    void messageBoxIconsAreNamed_data();
    void messageBoxIconsAreNamed();
    void helpTextIsNamed();

private:
    // Runs `whileShown` inside the modal showing that `open` starts, then
    // closes what is still shown.
};

namespace {

// Every object of the accessibility tree below `root`, as a screen
// reader's review walks it.
void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *)> &visit, int depth = 0)
{
    if (!root || depth > 40)
        return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i), visit, depth + 1);
}

// The pictures below `root` (labels showing one, whatever their role),
// with the name each has for a screen reader and whether it is hidden.
struct Picture {
    QString objectName;
    QString name;
    bool hidden;
};
QList<Picture> picturesIn(QAccessibleInterface *root)
{
    QList<Picture> pictures;
    walk(root, [&](QAccessibleInterface *node) {
        const auto *label = qobject_cast<const QLabel *>(node->object());
        if (node->role() == QAccessible::Graphic || (label && !label->pixmap().isNull()))
            pictures.append({node->object() ? node->object()->objectName() : QString(), node->text(QAccessible::Name),
                             bool(node->state().invisible)});
    });
    return pictures;
}

} // namespace

void TestLinksAndPictures::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
}

void TestLinksAndPictures::cleanup()
{
    tearDown();
}

void TestLinksAndPictures::linksAreLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrl>("opened");
    for (const QString &action : {QAccessibleActionInterface::pressAction(), QStringLiteral("jump")}) {
        QTest::addRow("web site, %s", qPrintable(action))
            << "JDUrlLabel1" << 0 << action << QUrl("http://" CALVANE_WEB_SITE);
        QTest::addRow("mail, %s", qPrintable(action))
            << "JDUrlLabel2" << 7 << action << QUrl("mailto:" CALVANE_SUPPORT_MAIL);
    }
}

// Each link is a link named by its text, found by walking the window's
// tree as a review does, and its action opens the address a click opens.
// As labels they stay out of the Tab order, and the action leaves their
// look as it was.
void TestLinksAndPictures::linksAreLinks()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, action);
    QFETCH(QUrl, opened);
    OpenedLinks links({"http", "https", "mailto"});
    window->findChild<TPageControl *>("PageControl")->choose(page);
    auto *link = window->findChild<TJDUrlLabel *>(name);
    QVERIFY(link->isVisible());

    QAccessibleInterface *found = nullptr;
    walk(QAccessible::queryAccessibleInterface(window.get()), [&](QAccessibleInterface *node) {
        if (node->object() == link)
            found = node;
    });
    QVERIFY(found);
    QCOMPARE(found, QAccessible::queryAccessibleInterface(link));
    QCOMPARE(found->role(), QAccessible::Link);
    QCOMPARE(found->text(QAccessible::Name), link->text());
    QVERIFY(!found->text(QAccessible::Name).isEmpty());
    QVERIFY(found->state().linked);
    QVERIFY(!found->state().invisible);
    QVERIFY(!found->state().focusable);
    QCOMPARE(link->focusPolicy(), Qt::NoFocus);
    QVERIFY(window->rect().translated(window->mapToGlobal(QPoint())).contains(found->rect()));

    QAccessibleActionInterface *actions = found->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().mid(0, 2),
             QStringList({QAccessibleActionInterface::pressAction(), QStringLiteral("jump")}));
    const QColor colour = link->palette().color(QPalette::WindowText);
    const QFont font = link->font();
    actions->doAction(action);
    QTRY_COMPARE(links.links, QList<QUrl>{opened});
    QCOMPARE(link->palette().color(QPalette::WindowText), colour);
    QCOMPARE(link->font(), font);
    QVERIFY(messages.isEmpty());
}

void TestLinksAndPictures::picturesAreNamed_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("pictures");
    QTest::addRow("main window") << "main" << QStringList{"Image4", "Image3", "Image2"};
    QTest::addRow("photo window") << "photo" << QStringList{"PhotoImage"};
}

// Every picture of the windows has a name.
void TestLinksAndPictures::picturesAreNamed()
{
    QFETCH(QString, which);
    QFETCH(QStringList, pictures);
    QList<Picture> found;
    if (which == "main") {
        found = picturesIn(QAccessible::queryAccessibleInterface(window.get()));
    } else {
        whileModal([&] { window->KnowClick(); },
                   [&] { found = picturesIn(QAccessible::queryAccessibleInterface(aboutBox)); });
    }
    QStringList names;
    for (const Picture &picture : std::as_const(found)) {
        names << picture.objectName;
        QVERIFY2(!picture.name.isEmpty(), qPrintable(picture.objectName));
    }
    names.sort();
    pictures.sort();
    QCOMPARE(names, pictures);
}

void TestLinksAndPictures::messageBoxIconsAreNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("iconName");
    QTest::addRow("information") << "information"
                                 << "Information";
    QTest::addRow("warning") << "warning"
                             << "Warning";
    QTest::addRow("error") << "error"
                           << "Error";
    // Captioned with the application's title: only the icon says "error".
    QTest::addRow("the standard error box") << "exception"
                                            << "Error";
}

// The real boxes: their one picture, the icon, says the box's kind.
void TestLinksAndPictures::messageBoxIconsAreNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, iconName);
    controls::setMessageBoxHandler(nullptr);
    QList<Picture> found;
    whileModal(
        [&] {
            if (kind == "information")
                controls::messageBox(controls::MessageKind::Information, QStringLiteral("Update has been downloaded."));
            else if (kind == "warning")
                controls::messageBox(controls::MessageKind::Warning, QStringLiteral("Update now?"),
                                     QMessageBox::Yes | QMessageBox::No);
            else if (kind == "error")
                controls::messageBox(controls::MessageKind::Error,
                                     QStringLiteral("Cannot download data from the web!"));
            else
                controls::showException(std::runtime_error("Floating point overflow"));
        },
        [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            found = picturesIn(QAccessible::queryAccessibleInterface(box));
        });
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().name, iconName);
    QVERIFY(!found.first().hidden);
}

void TestLinksAndPictures::helpTextIsNamed()
{
    auto *text = helpForm->findChild<QTextEdit *>("Memo1");
    QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name), QStringLiteral("Help"));
}

CALVANE_TEST_MAIN(TestLinksAndPictures, TApplication)

#include "tst_linksandpictures.moc"
