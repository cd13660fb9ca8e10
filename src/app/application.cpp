// SPDX-License-Identifier: MIT
#include "app/application.h"

#include "controls/accessibility.h"
#include "controls/altkeyguard.h"
#include "controls/appearance.h"
#include "controls/messagebox.h"
#include "controls/programstyle.h"

#include <QMenu>
#include <QMenuBar>

namespace {
constexpr int BlinkingFor = 5'000; // milliseconds after the last key or click
}

TApplication::TApplication(int &argc, char **argv, std::future<void> fontsReady) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("calvane"));
    setStyle(new controls::ProgramStyle);
    controls::installAccessibility();
    controls::AltKeyGuard::install();
    if (fontsReady.valid())
        fontsReady.wait();
    // Every window of the program is set in this one face; menus, tips and
    // message boxes take it too, so no second face is loaded.
    setFont(controls::sansSerifFont(11));
    m_menuFont = font();
    m_flashTime = cursorFlashTime();
    m_blinkTimeout.setSingleShot(true);
    m_blinkTimeout.setInterval(BlinkingFor);
    connect(&m_blinkTimeout, &QTimer::timeout, this, [] { setCursorFlashTime(0); });
    m_blinkTimeout.start();
}

void TApplication::setTitle(const QString &title)
{
    controls::setApplicationTitle(title);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Menus keep the design's face and size whatever the desktop later makes
    // the application's font or a menu's own (a platform theme sets both).
    if (type == QEvent::Polish && (qobject_cast<QMenu *>(receiver) || qobject_cast<QMenuBar *>(receiver)))
        static_cast<QWidget *>(receiver)->setFont(m_menuFont);
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
        if (cursorFlashTime() == 0 && m_flashTime > 0)
            setCursorFlashTime(m_flashTime);
        m_blinkTimeout.start();
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        controls::showException(error);
    }
    return false;
}
