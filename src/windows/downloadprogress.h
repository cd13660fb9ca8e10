// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The update file's download under way: bytes received of the announced
// length, the share done, and Cancel, which stops the transfer.
class DownloadProgress : public QDialog
{
    Q_OBJECT
public:
    explicit DownloadProgress(QWidget *parent = nullptr);

    void setProgress(qint64 received, qint64 total);

signals:
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_bytes = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
