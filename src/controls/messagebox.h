// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

namespace controls {

// What a modal message box shows: icon, caption, text and buttons.
struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

using MessageBoxHandler = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

enum class MessageKind { Information, Warning, Error };

// Shows a modal box captioned after its kind ("Information", "Warning",
// "Error") and returns the button chosen. OK, else Yes, is the default
// button; Cancel, else No, else OK, answers Esc.
QMessageBox::StandardButton messageBox(MessageKind kind, const QString &text,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The application's standard error box: the error's text with a full stop
// added when it lacks one, the application title as caption, OK.
void showException(const std::exception &error);

void setApplicationTitle(const QString &title);
QString applicationTitle();

// Replaces the function that puts boxes on screen and returns the one it
// replaces; tests install their own so that no modal box ever blocks.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace controls
