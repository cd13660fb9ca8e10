#pragma once

#include "app/startup.h"
#include "controls/messagebox.h"
#include "mainwindow/pagesdlg.h"
#include "settings/options.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A fresh set of the program's windows per test: the program-wide options at their start
// values, the settings file in a temporary folder of its own, and message
// boxes recorded instead of shown.
struct WindowFixture {
    std::unique_ptr<QTemporaryDir> configHome;
    std::unique_ptr<TPagesDlg> window;
    TAboutBox *aboutBox = nullptr;
    THelpForm *helpForm = nullptr;
    Tform_Message *messageWindow = nullptr;
    QList<controls::MessageRequest> messages;

    QString settingsFile() const { return configHome->filePath("Software/Brantwick.ini"); }

    // Points the settings at a new empty folder; call before createWindow()
    // to prepare files there.
    void resetEnvironment()
    {
        window.reset();
        settings::DecimalNumber = 0;
        settings::CenterFlag = 0;
        settings::StayOnTopFlag = 0;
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
        ProgramWindows windows = createProgramWindows();
        window = std::move(windows.PagesDlg);
        aboutBox = windows.AboutBox;
        helpForm = windows.HelpForm;
        messageWindow = windows.form_Message;
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    void tearDown()
    {
        window.reset();
        controls::setMessageBoxHandler(nullptr);
        configHome.reset();
    }
};
