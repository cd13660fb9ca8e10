// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/tpagecontrol.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/helpform.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

// Pasting nothing does nothing: with a clipboard and a selection that hold
// nothing (as after logging in), no way of pasting or dropping changes a
// text box of the program or ends it. Run on the offscreen platform and
// under Xvfb, where Qt's own text edits crash on the X clipboard's empty
// contents.
class TestPaste : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingToPaste_data();
    void nothingToPaste();

private:
    QWidget *textBox(const QString &name) const;
};

void TestPaste::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

void TestPaste::cleanup()
{
    tearDown();
}

QWidget *TestPaste::textBox(const QString &name) const
{
    if (name == "help text")
        return helpForm->findChild<QTextEdit *>("Memo1");
    return window->findChild<QWidget *>(name);
}

void TestPaste::nothingToPaste_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page"); // the page that shows it, or -1
    QTest::addRow("input box") << "MemoInput" << -1;
    QTest::addRow("result box") << "MemoOutput" << -1;
    QTest::addRow("date box") << "DateInput" << 5;
    QTest::addRow("Roman numerals") << "Memo1" << 0;
    QTest::addRow("planets") << "Memo2" << 1;
    QTest::addRow("ENIAC") << "Memo3" << 4;
    QTest::addRow("times tables") << "Memo5" << 5;
    QTest::addRow("atomic weights") << "Memo6" << 7;
    QTest::addRow("help text") << "help text" << -1;
}

void TestPaste::nothingToPaste()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    if (page >= 0)
        window->findChild<TPageControl *>("PageControl")->setCurrentIndex(page);
    QWidget *box = textBox(name);
    QVERIFY(box);
    auto *scrolled = qobject_cast<QAbstractScrollArea *>(box);
    QWidget *area = scrolled ? scrolled->viewport() : box;
    const auto text = [box] {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            return line->text();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
            return plain->toPlainText();
        return qobject_cast<QTextEdit *>(box)->toPlainText();
    };
    const QString before = text();

    // The keys.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    // A middle click, which pastes the X selection.
    QTest::mouseClick(area, Qt::MiddleButton, {}, QPoint(10, 8));
    // The context menu's Paste.
    std::unique_ptr<QMenu> menu;
    if (auto *line = qobject_cast<QLineEdit *>(box))
        menu.reset(line->createStandardContextMenu());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        menu.reset(plain->createStandardContextMenu());
    else
        menu.reset(qobject_cast<QTextEdit *>(box)->createStandardContextMenu());
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(QLatin1String("&Paste")))
            action->trigger();
    }
    // A drag that carries nothing, dropped.
    QMimeData nothing;
    const QPoint at(10, 8);
    QDragEnterEvent enter(at, Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);

    QCOMPARE(text(), before);
}

CALVANE_TEST_MAIN(TestPaste, TApplication)

#include "tst_paste.moc"
