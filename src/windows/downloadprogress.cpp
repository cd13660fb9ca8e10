// SPDX-License-Identifier: MIT
#include "windows/downloadprogress.h"

#include "controls/appearance.h"
#include "controls/windowdecor.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DownloadProgress::DownloadProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DownloadProgress"));
    setWindowTitle(QStringLiteral("Check for updates"));
    // Not modal: the main window stays usable during the transfer. Made
    // with the main window as parent, it stays above it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Its own Cancel button is the way out.
    controls::keepBorderIcons(this, controls::BorderIcons::None);
    setFont(controls::sansSerifFont(11));

    m_what = new QLabel(this);
    m_what->setObjectName(QStringLiteral("Transfer"));
    m_bytes = new QLabel(this);
    m_bytes->setObjectName(QStringLiteral("Received"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Progress"));
    m_bar->setRange(0, 100);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &DownloadProgress::cancelled);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(m_bytes);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setFixedWidth(320);
}

// A total of -1 puts the bar in its busy state, which also clears the figures left by a previous
// transfer.
void DownloadProgress::start(const QString &what)
{
    m_what->setText(what);
    setProgress(0, -1);
}

void DownloadProgress::setProgress(qint64 received, qint64 total)
{
    const QLocale locale;
    if (total < 0) {
        m_bytes->setText(QStringLiteral("%1 bytes received").arg(locale.toString(received)));
        m_bar->setRange(0, 0); // busy
        return;
    }
    // Multiplies before dividing to keep the fraction: 1536 of 4096 gives 153600 / 4096, cut to
    // 37. A total of 0 gives 0 percent instead of a division by zero.
    const int percent = total > 0 ? int(received * 100 / total) : 0;
    m_bytes->setText(QStringLiteral("%1 of %2 bytes received (%3 %)")
                         .arg(locale.toString(received), locale.toString(total))
                         .arg(percent));
    // The busy state left the range at 0 to 0, so it must be restored before the value is set.
    m_bar->setRange(0, 100);
    m_bar->setValue(percent);
}

// Esc and the window's close request cancel, as the button does.
void DownloadProgress::keyPressEvent(QKeyEvent *event)
{
    // Returns without the base class, whose handling of Esc would close the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        emit cancelled();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DownloadProgress::closeEvent(QCloseEvent *event)
{
    // While visible, the window refuses to close and only reports the request; once hidden, it
    // lets a close go through.
    if (isVisible()) {
        event->ignore();
        emit cancelled();
        return;
    }
    QDialog::closeEvent(event);
}
