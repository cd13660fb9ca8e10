// SPDX-License-Identifier: MIT
#include "controls/tjdurllabel.h"

#include "controls/appearance.h"
#include "controls/messagebox.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Whether an address names its scheme: "scheme://..." or "mailto:...". A
// host with a port ("www.example.com:8080/x") is no scheme, though Qt's
// address parser takes it for one.
bool hasScheme(const QString &address)
{
    static const QRegularExpression withScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return withScheme.match(address).hasMatch() || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

} // namespace

TJDUrlLabel::TJDUrlLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TJDUrlLabel::setDetectMouse(bool on)
{
    m_detectMouse = on;
    if (on) {
        QFont plain = font();
        plain.setUnderline(false);
        setFont(plain);
    }
}

QString TJDUrlLabel::address() const
{
    if (URLType != utMail)
        return CustomURLType + URL;
    QUrlQuery query;
    const std::pair<const char *, const QString *> parts[] = {{"subject", &MailSubject},
                                                              {"body", &MailBody},
                                                              {"cc", &Cc},
                                                              {"bcc", &Bcc}};
    for (const auto &[name, value] : parts) {
        if (!value->isEmpty())
            query.addQueryItem(QLatin1String(name), *value);
    }
    const QString mail = QStringLiteral("mailto:") + URL;
    return query.isEmpty() ? mail : mail + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

void TJDUrlLabel::setLook(const QColor &color, bool underline)
{
    controls::setTextColor(this, color);
    QFont look = font();
    look.setUnderline(underline);
    setFont(look);
}

void TJDUrlLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (m_detectMouse)
        setLook(ActiveColor, UnderlineOnEnter);
}

void TJDUrlLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (m_detectMouse)
        setLook(InactiveColor, false);
}

void TJDUrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void TJDUrlLabel::open()
{
    // The desktop needs a scheme; a bare web address is taken as http.
    QString target = address();
    if (!hasScheme(target))
        target.prepend(QStringLiteral("http://"));
    // Qt finds no opener where xdg-open (and any browser it knows) is
    // missing; said here, since otherwise only standard error hears of it.
    if (!QDesktopServices::openUrl(QUrl(target)))
        controls::messageBox(controls::MessageKind::Error,
                             QStringLiteral("There is no program to open %1. Install xdg-utils and choose a web "
                                            "browser and a mail program for your desktop.")
                                 .arg(target));
}
