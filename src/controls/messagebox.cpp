// SPDX-License-Identifier: MIT
#include "controls/messagebox.h"

#include "controls/windowdecor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace controls {
namespace {

// Turns messages and exceptions into modal boxes through one replaceable function. messageBox and
// showException each fill a MessageRequest and pass it to the current handler, which is
// execMessageBox until setMessageBoxHandler installs another. The handler and the application
// title are function-local statics, created on first use and shared by all callers. The title is
// read when an exception is shown, so it must be set before then to appear as the caption.
QString &title()
{
    static QString applicationTitle;
    return applicationTitle;
}

// What the box's icon says, for a screen reader: the standard error box
// is captioned with the application's title, so only its icon tells it is
// an error.
QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information: return QStringLiteral("Information");
    case QMessageBox::Warning: return QStringLiteral("Warning");
    case QMessageBox::Critical: return QStringLiteral("Error");
    case QMessageBox::Question: return QStringLiteral("Question");
    case QMessageBox::NoIcon: break;
    }
    return {};
}

QMessageBox::StandardButton execMessageBox(const MessageRequest &request)
{
    QMessageBox box(request.icon, request.caption, QString(), request.buttons, QApplication::activeWindow());
    for (QLabel *label : box.findChildren<QLabel *>()) {
        // The icon sits in a label with a pixmap; the text label has none and keeps its own name.
        if (!label->pixmap().isNull())
            label->setAccessibleName(iconName(request.icon));
    }
    // Some texts carry values from outside (an update page's version or
    // file name): shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {{QMessageBox::Ok, "OK"},
                                                                             {QMessageBox::Yes, "&Yes"},
                                                                             {QMessageBox::No, "&No"},
                                                                             {QMessageBox::Cancel, "Cancel"}};
    for (const auto &[button, caption] : captions) {
        // button() returns null for a button the request did not ask for, so that caption is
        // skipped.
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromLatin1(caption));
    }
    for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Yes}) {
        if (request.buttons & button) {
            box.setDefaultButton(button);
            break;
        }
    }
    // The first match wins in both loops: with Yes, No and Cancel, Enter gives Yes and Esc gives
    // Cancel; with OK alone, both give OK.
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (request.buttons & button) {
            box.setEscapeButton(button);
            break;
        }
    }
    box.exec();
    // Where no window manager hands the focus out, the window the box stood
    // over takes it back.
    takeInputFocusWithoutWindowManager(box.parentWidget());
    return box.standardButton(box.clickedButton());
}

// Returned by reference so that setMessageBoxHandler can replace it in place.
MessageBoxHandler &handler()
{
    static MessageBoxHandler current = execMessageBox;
    return current;
}

} // namespace

QMessageBox::StandardButton messageBox(MessageKind kind, const QString &text, QMessageBox::StandardButtons buttons)
{
    MessageRequest request;
    request.text = text;
    request.buttons = buttons;
    // A kind added without a case here would show no icon and an empty caption.
    switch (kind) {
    case MessageKind::Information:
        request.icon = QMessageBox::Information;
        request.caption = QStringLiteral("Information");
        break;
    case MessageKind::Warning:
        request.icon = QMessageBox::Warning;
        request.caption = QStringLiteral("Warning");
        break;
    case MessageKind::Error:
        request.icon = QMessageBox::Critical;
        request.caption = QStringLiteral("Error");
        break;
    }
    return handler()(request);
}

void showException(const std::exception &error)
{
    QString text = QString::fromUtf8(error.what());
    // "Disk full" becomes "Disk full."; an empty message becomes a lone full stop.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    handler()({QMessageBox::Critical, title(), text, QMessageBox::Ok});
}

void setApplicationTitle(const QString &applicationTitle)
{
    title() = applicationTitle;
}

QString applicationTitle()
{
    return title();
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler replacement)
{
    MessageBoxHandler previous = std::move(handler());
    // An empty replacement brings back execMessageBox, so the stored handler can always be called.
    // Passing the returned handler back in restores the earlier one.
    handler() = replacement ? std::move(replacement) : MessageBoxHandler(execMessageBox);
    return previous;
}

} // namespace controls
