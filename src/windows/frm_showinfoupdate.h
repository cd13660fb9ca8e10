// SPDX-License-Identifier: MIT
#pragma once

#include "update/tmxwebupdate.h"

#include <QDialog>
#include <QUrl>

class QCheckBox;
class QPushButton;
class QTextBrowser;

// The update's information window: the page the check read, shown as
// untrusted text (no scripts, nothing loaded from it; a link opens only a
// web address, in the desktop's browser), a check box and OK / Cancel.
class Tfrm_ShowInfoUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_ShowInfoUpdate(QWidget *parent = nullptr);

    // Shows the page read from `address` modally, centred on the screen,
    // the check box ticked; true when the window closes with OK.
    bool showPage(const QByteArray &page, const QUrl &address, const TmxWebUpdate::InfoCaptions &captions);

private:
    void openLink(const QUrl &link);

    QTextBrowser *WebBrowser = nullptr;
    QCheckBox *chk_FutureUpdate = nullptr;
    QPushButton *btn_OK = nullptr;
    QPushButton *btn_Cancel = nullptr;
    QUrl pageAddress;
};
