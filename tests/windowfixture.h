// SPDX-License-Identifier: MIT
#pragma once

#include "app/startup.h"
#include "controls/messagebox.h"
#include "mainwindow/pagesdlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The room a radio button's or check box's caption has: what the style
// leaves beside the mark.
inline QRect captionRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton *>(button);
    return button->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                           &option, button);
}

// A fresh set of the program's windows per test: the settings file in a
// temporary folder of its own, message boxes recorded instead of shown, and
// a fixed "today" for the calendar, so no test depends on the clock.
struct WindowFixture {
    std::unique_ptr<QTemporaryDir> configHome;
    std::unique_ptr<TPagesDlg> window;
    TAboutBox *aboutBox = nullptr;
    THelpForm *helpForm = nullptr;
    Tform_Message *messageWindow = nullptr;
    QList<controls::MessageRequest> messages;
    // The calendar's current date in every window the fixture makes.
    QDate today{2026, 5, 20};

    QString settingsFile() const { return configHome->filePath("Software/Brantwick.ini"); }

    // Points the settings at a new empty folder; call before createWindow()
    // to prepare files there.
    void resetEnvironment()
    {
        window.reset();
        messages.clear();
        configHome = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit());
        controls::setMessageBoxHandler([this](const controls::MessageRequest &request) {
            messages.append(request);
            return QMessageBox::Ok;
        });
    }

    bool createWindow()
    {
        ProgramWindows windows = createProgramWindows([this] { return today; });
        window = std::move(windows.PagesDlg);
        // The other windows are made at first use; the tests reach them
        // directly, so they are made here.
        aboutBox = window->aboutBox();
        helpForm = window->helpForm();
        messageWindow = window->messageWindow();
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        // The pages not shown at start are made when first chosen; the
        // tests reach every page's controls, so all are made here.
        window->buildRemainingPages();
        return window->allPagesBuilt();
    }

    // Chooses a number of decimal places from the Settings menu.
    void chooseDecimals(int places) { window->findChild<QAction *>(QStringLiteral("DP%1").arg(places))->trigger(); }

    // Runs `open`, which shows a modal window, and `whileShown` once it is
    // up; then closes that window, also when a check in `whileShown` failed
    // and returned early.
    void whileModal(const std::function<void()> &open, const std::function<void()> &whileShown)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            whileShown();
            ran = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        open();
        QVERIFY(ran);
    }

    void tearDown()
    {
        window.reset();
        controls::setMessageBoxHandler(nullptr);
        configHome.reset();
    }
};
