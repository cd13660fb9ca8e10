// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A transfer of the update check under way (the page, the update file or
// its signature): what it fetches, the bytes received of the announced
// length and the share done, and Cancel, which stops the check.
class DownloadProgress : public QDialog
{
    Q_OBJECT
public:
    explicit DownloadProgress(QWidget *parent = nullptr);

    // A new transfer of `what`, nothing received yet.
    void start(const QString &what);
    // `total` is -1 while the length is not known.
    void setProgress(qint64 received, qint64 total);

signals:
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_what = nullptr;
    QLabel *m_bytes = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
