// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class TPanel;

// The borderless, stay-on-top notice of the update check: one line of bold
// text, centred on the screen at its first showing and shown at that same
// place afterwards.
class Tform_Message : public QWidget
{
    Q_OBJECT
public:
    explicit Tform_Message(QWidget *parent = nullptr);

    // Sets the text, shows the window (not modal) and paints it at once.
    void showMessage(const QString &text);
    QString message() const;

private:
    TPanel *panel_message = nullptr;
    bool placed = false;
};
