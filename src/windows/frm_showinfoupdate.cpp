// SPDX-License-Identifier: MIT
#include "windows/frm_showinfoupdate.h"

#include "controls/placement.h"
#include "controls/windowdecor.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Shows the page's text and nothing it refers to: no pictures, style
// sheets or frames are loaded, and links are not followed in place.
class PageBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    // QTextBrowser's own version would read the local file a reference names; here each request
    // gets an invalid QVariant instead.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

Tfrm_ShowInfoUpdate::Tfrm_ShowInfoUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_ShowInfoUpdate"));
    setWindowTitle(QStringLiteral("mxWebUpdate"));
    // CustomizeWindowHint drops the default title bar buttons, so the dialog is left through OK,
    // Cancel or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    controls::keepBorderIcons(this, controls::BorderIcons::None);
    resize(560, 420);

    WebBrowser = new PageBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // With links not opened by the browser itself, a click only emits anchorClicked, which leaves
    // the decision to openLink.
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, &Tfrm_ShowInfoUpdate::openLink);

    chk_FutureUpdate = new QCheckBox(this);
    chk_FutureUpdate->setObjectName(QStringLiteral("chk_FutureUpdate"));
    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setDefault(true);
    connect(btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    btn_Cancel = new QPushButton(this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(chk_FutureUpdate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(btn_Cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

bool Tfrm_ShowInfoUpdate::showPage(const QByteArray &page, const QUrl &address,
                                   const TmxWebUpdate::InfoCaptions &captions)
{
    // Stored before exec, because openLink resolves links against it while the dialog is open.
    pageAddress = address;
    btn_OK->setText(captions.OkButton);
    btn_Cancel->setText(captions.CancelButton);
    chk_FutureUpdate->setText(captions.CheckForUpdate);
    chk_FutureUpdate->setChecked(true);
    // The bytes are read as UTF-8 whatever character set the page declares; invalid sequences
    // become replacement characters.
    WebBrowser->setHtml(QString::fromUtf8(page));
    controls::moveToScreenCentre(this);
    btn_OK->setFocus();
    return exec() == QDialog::Accepted;
}

void Tfrm_ShowInfoUpdate::openLink(const QUrl &link)
{
    // A relative link takes the missing parts from the page's address: "more.html" on a page at
    // /news/update.html leads to /news/more.html. An absolute link stays as it is.
    const QUrl target = pageAddress.resolved(link);
    // Tested after resolving, since a relative link has no scheme of its own. QUrl keeps schemes
    // in lower case, so HTTP matches too; a link with another scheme, such as file or mailto, does
    // nothing.
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(target);
}
