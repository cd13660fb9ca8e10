// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QLabel>

// A label that is a link: it builds an address from its settings, hands it
// to the desktop's opener when clicked (saying so in an error box when the
// desktop has none), and recolours and underlines itself while the pointer
// is over it.
class TJDUrlLabel : public QLabel
{
    Q_OBJECT
public:
    enum TURLType { utCustom, utMail };

    explicit TJDUrlLabel(QWidget *parent = nullptr);

    TURLType URLType = utCustom;
    QString URL;
    QString CustomURLType;
    QString MailSubject;
    QString MailBody;
    QString Cc;
    QString Bcc;
    bool UnderlineOnEnter = true;
    QColor ActiveColor = QColor(0, 0, 255);
    QColor InactiveColor = QColor(0, 0, 128);

    // Follow the pointer; switching it on also clears the underline.
    void setDetectMouse(bool on);
    // The address as built from the settings ("mailto:" + URL for mail).
    QString address() const;
    // Hands the address to the desktop's opener, as a click does.
    void open();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setLook(const QColor &color, bool underline);

    bool m_detectMouse = false;
};
