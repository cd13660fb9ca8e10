// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/altkeyguard.h"
#include "controls/tpagecontrol.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace {

// Holds the key presses and releases back as Qt's accessibility bridge does
// while a screen reader listens to the keys: each one the window system
// gives a window is kept and a copy is sent on later, as a posted event.
class HoldingBridge : public QObject
{
public:
    HoldingBridge() { qApp->installEventFilter(this); }

    // Sends on the copies of all that was held, in order, and delivers them.
    void sendOn()
    {
        for (auto &[target, copy] : std::exchange(held, {})) {
            if (target)
                QCoreApplication::postEvent(target, copy.release());
        }
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        held.emplace_back(QPointer<QObject>(watched),
                          std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                                      key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                                      key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held;
};

// A step of the keys as a hand makes them, or the bridge sending on what it held.
struct Step {
    enum Kind { Down, Up, SendOn, ReaderGone } kind;
    Qt::Key key = Qt::Key_unknown;
};

Step down(Qt::Key key)
{
    return {Step::Down, key};
}
Step up(Qt::Key key)
{
    return {Step::Up, key};
}
const Step sendOn{Step::SendOn};
const Step readerGone{Step::ReaderGone};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

// The keys pressed with Alt while a screen reader listens: a mnemonic
// leaves the focus where it puts it, however late the held keys are sent
// on, and a lone tap of Alt still reaches the menu bar.
class TestHeldKeys : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void altKeys_data();
    void altKeys();

private:
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    // Keys as the window system gives them: the shortcut check as the key
    // goes down, then the key event to the window.
    void press(const Step &step, Qt::KeyboardModifiers &held);
};

void TestHeldKeys::init()
{
    // A guard of its own for each test, knowing of no key held back.
    delete qApp->findChild<controls::AltKeyGuard *>();
    controls::AltKeyGuard::install();
    resetEnvironment();
    QVERIFY(createWindow());
    // The calendar's page, its buttons' mnemonics live.
    window->findChild<TPageControl *>("PageControl")->setCurrentIndex(5);
    input()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), input());
}

void TestHeldKeys::cleanup()
{
    tearDown();
}

void TestHeldKeys::press(const Step &step, Qt::KeyboardModifiers &held)
{
    const Qt::KeyboardModifier modifier = step.key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier;
    QString text;
    if (step.key >= Qt::Key_A && step.key <= Qt::Key_Z)
        text = QChar(u'a' + (step.key - Qt::Key_A));
    else if (step.key >= Qt::Key_0 && step.key <= Qt::Key_9)
        text = QChar(u'0' + (step.key - Qt::Key_0));
    if (step.kind == Step::Down) {
        // A modifier's own press carries the modifiers from before it.
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, step.key, held, text);
        held |= modifier;
    } else {
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, step.key, held, text);
        held &= ~modifier;
    }
    QCoreApplication::processEvents();
}

void TestHeldKeys::altKeys_data()
{
    QTest::addColumn<bool>("screenReader");
    // Whether the program's filter sees the keys before the bridge does.
    QTest::addColumn<bool>("guardFirst");
    QTest::addColumn<QList<Step>>("steps");
    // Where the focus ends, by object name.
    QTest::addColumn<QString>("focus");
    // The menu bar's item taken up, by its caption.
    QTest::addColumn<QString>("menuBarItem");
    // The menu open, by object name.
    QTest::addColumn<QString>("openMenu");

    const Step altDown = down(Qt::Key_Alt), altUp = up(Qt::Key_Alt);
    for (bool guardFirst : {false, true}) {
        const char *order = guardFirst ? "program's filter first" : "bridge first";
        QTest::addRow("Alt+N, Alt let go first, sent on after: %s", order)
            << true << guardFirst << QList<Step>{altDown, down(Qt::Key_N), altUp, up(Qt::Key_N), sendOn} << "MemoInput"
            << ""
            << "";
        QTest::addRow("Alt+G, Alt let go first, sent on after: %s", order)
            << true << guardFirst << QList<Step>{altDown, down(Qt::Key_G), altUp, up(Qt::Key_G), sendOn} << "DateInput"
            << ""
            << "";
        QTest::addRow("Alt+N, N let go first, sent on after: %s", order)
            << true << guardFirst << QList<Step>{altDown, down(Qt::Key_N), up(Qt::Key_N), altUp, sendOn} << "MemoInput"
            << ""
            << "";
        QTest::addRow("Alt+N, sent on before N: %s", order)
            << true << guardFirst << QList<Step>{altDown, sendOn, down(Qt::Key_N), altUp, up(Qt::Key_N), sendOn}
            << "MemoInput"
            << ""
            << "";
        QTest::addRow("Alt+N twice, sent on after both: %s", order)
            << true << guardFirst
            << QList<Step>{altDown,         down(Qt::Key_N), altUp,         up(Qt::Key_N), altDown,
                           down(Qt::Key_N), altUp,           up(Qt::Key_N), sendOn}
            << "MemoInput"
            << ""
            << "";
        // A tap is over before a screen reader has answered for its press
        // only if the reader is slow; the bridge sends a tap's press on at once.
        QTest::addRow("Alt+N, then Alt alone sent on between: %s", order)
            << true << guardFirst
            << QList<Step>{altDown, down(Qt::Key_N), altUp, up(Qt::Key_N), sendOn, altDown, sendOn, altUp, sendOn}
            << "MainMenu1"
            << "E&xit"
            << "";
        // Once a key has come as a copy, a slow screen reader's copies come
        // after keys pressed later.
        const QList<Step> typed{down(Qt::Key_1), up(Qt::Key_1), sendOn};
        QTest::addRow("a digit sent on, Alt+N, then Alt alone before it is sent on: %s", order)
            << true << guardFirst
            << typed + QList<Step>{altDown, down(Qt::Key_N), altUp, up(Qt::Key_N), altDown, sendOn, altUp, sendOn}
            << "MainMenu1"
            << "E&xit"
            << "";
        QTest::addRow("a digit sent on, Alt alone sent on after: %s", order)
            << true << guardFirst << typed + QList<Step>{altDown, altUp, sendOn} << "MainMenu1"
            << "E&xit"
            << "";
        QTest::addRow("a digit sent on, a digit and Alt alone sent on after: %s", order)
            << true << guardFirst << typed + QList<Step>{down(Qt::Key_1), up(Qt::Key_1), altDown, altUp, sendOn}
            << "MainMenu1"
            << "E&xit"
            << "";
        QTest::addRow("a digit sent on, Alt+G sent on after: %s", order)
            << true << guardFirst << typed + QList<Step>{altDown, down(Qt::Key_G), altUp, up(Qt::Key_G), sendOn}
            << "DateInput"
            << ""
            << "";
        QTest::addRow("Alt alone, sent on between: %s", order)
            << true << guardFirst << QList<Step>{altDown, sendOn, altUp, sendOn} << "MainMenu1"
            << "E&xit"
            << "";
        QTest::addRow("Alt+S, sent on after: %s", order)
            << true << guardFirst << QList<Step>{altDown, down(Qt::Key_S), altUp, up(Qt::Key_S), sendOn} << "MainMenu1"
            << "&Settings"
            << "Defaults1";
    }
    // A screen reader that stops: the first key typed after goes straight through.
    QTest::addRow("screen reader gone: a digit, then Alt alone")
        << true << false << QList<Step>{altDown,    down(Qt::Key_N), altUp,         up(Qt::Key_N), sendOn,
                                        readerGone, down(Qt::Key_1), up(Qt::Key_1), altDown,       altUp}
        << "MainMenu1"
        << "E&xit"
        << "";
    QTest::addRow("screen reader gone: a digit, then Alt+N")
        << true << false
        << QList<Step>{altDown,         down(Qt::Key_N), altUp,   up(Qt::Key_N),   sendOn, readerGone,
                       down(Qt::Key_1), up(Qt::Key_1),   altDown, down(Qt::Key_N), altUp,  up(Qt::Key_N)}
        << "MemoInput"
        << ""
        << "";
    QTest::addRow("no screen reader: Alt+N")
        << false << false << QList<Step>{altDown, down(Qt::Key_N), altUp, up(Qt::Key_N)} << "MemoInput"
        << ""
        << "";
    QTest::addRow("no screen reader: Alt+G")
        << false << false << QList<Step>{altDown, down(Qt::Key_G), up(Qt::Key_G), altUp} << "DateInput"
        << ""
        << "";
    QTest::addRow("no screen reader: Alt alone") << false << false << QList<Step>{altDown, altUp} << "MainMenu1"
                                                 << "E&xit"
                                                 << "";
    QTest::addRow("no screen reader: Alt+S")
        << false << false << QList<Step>{altDown, down(Qt::Key_S), up(Qt::Key_S), altUp} << "MainMenu1"
        << "&Settings"
        << "Defaults1";
}

void TestHeldKeys::altKeys()
{
    QFETCH(bool, screenReader);
    QFETCH(bool, guardFirst);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, focus);
    QFETCH(QString, menuBarItem);
    QFETCH(QString, openMenu);

    std::unique_ptr<HoldingBridge> bridge;
    if (screenReader)
        bridge = std::make_unique<HoldingBridge>();
    if (guardFirst) {
        // Filters installed later are asked first.
        auto *guard = qApp->findChild<controls::AltKeyGuard *>();
        QVERIFY(guard);
        qApp->installEventFilter(guard);
    }
    Qt::KeyboardModifiers held;
    for (const Step &step : steps) {
        if (step.kind == Step::SendOn)
            bridge->sendOn();
        else if (step.kind == Step::ReaderGone)
            bridge.reset();
        else
            press(step, held);
    }
    QMenuBar *bar = window->menuBar();
    QCOMPARE(bar->activeAction() ? bar->activeAction()->text() : QString(), menuBarItem);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), focus);
    QWidget *popup = QApplication::activePopupWidget();
    QCOMPARE(popup ? popup->objectName() : QString(), openMenu);
    // Whatever took the focus gives it back as it would without a screen reader.
    if (popup)
        popup->close();
    bar->setActiveAction(nullptr);
}

CALVANE_TEST_MAIN(TestHeldKeys, TApplication)

#include "tst_heldkeys.moc"
