#pragma once

#include <QDialog>

class QLabel;
class QToolButton;
class TPanel;

// The photo window: a framed photograph with a short caption, shown
// modally; nothing in it takes the keyboard focus.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SpeedButton1Click();

    TPanel *Panel1 = nullptr;
    QLabel *PhotoImage = nullptr;
    QLabel *Comments = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    bool photoLoaded = false;
};
