// SPDX-License-Identifier: MIT
// The least a Qt Widgets program costs to start: an empty main window with
// one line edit, shown, in the event loop. Calvane's start-up time and peak
// memory are compared against this.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLineEdit(&window));
    window.show();
    return application.exec();
}
