// SPDX-License-Identifier: MIT
#pragma once

// The main function of the test programs that make an application object:
// they run on the offscreen platform unless the environment names another
// (as CTest does), so that a test run by hand opens no window; and a modal
// window that a test leaves open by mistake fails that test within seconds
// instead of blocking it until CTest's time limit.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace calvanetest {

inline void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Watches every window shown: one that is modal and still shown after
// `limit` fails the running test and is closed, so that the test goes on.
class ModalWatchdog : public QObject
{
public:
    explicit ModalWatchdog(std::chrono::milliseconds limit = defaultLimit()) : m_limit(limit)
    {
        qApp->installEventFilter(this);
    }

    // CALVANE_TEST_MODAL_SECONDS, else 15 seconds: longer than any modal
    // window of a test stays open on purpose.
    static std::chrono::milliseconds defaultLimit()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("CALVANE_TEST_MODAL_SECONDS", &ok);
        return std::chrono::seconds(ok && seconds > 0 ? seconds : 15);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && window->isModal()) {
                QPointer<QWidget> shown(window);
                QTimer::singleShot(m_limit, this, [this, shown] { expire(shown); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void expire(QWidget *window) const
    {
        if (!window || !window->isVisible() || !window->isModal())
            return;
        const QByteArray message = "the modal window \"" + window->windowTitle().toUtf8() + "\" ("
                                   + window->metaObject()->className() + ") was left open for "
                                   + QByteArray::number(qint64(m_limit.count() / 1000)) + " seconds";
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    std::chrono::milliseconds m_limit;
};

// The program's TApplication gets the program's title, as the program
// sets it; Qt's own application classes have none.
template <typename Application>
void nameApplication(Application &application)
{
    if constexpr (requires { application.setTitle(QString()); })
        application.setTitle(QStringLiteral("Calvane v4.2"));
}

} // namespace calvanetest

// `Application` is QApplication or the program's TApplication.
#define CALVANE_TEST_MAIN(TestClass, Application)                                                                      \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        calvanetest::preferOffscreenPlatform();                                                                        \
        Application application(argc, argv);                                                                           \
        calvanetest::nameApplication(application);                                                                     \
        calvanetest::ModalWatchdog watchdog;                                                                           \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
