// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;

// A page control whose tabs wrap into as many rows as they need (the row
// of the active tab next to the page), with the tab under the mouse
// highlighted. `changed` is raised when the user brings another page up:
// by a click on its tab, its Alt mnemonic, or Ctrl+Tab / Ctrl+Shift+Tab.
class TPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    // Adds a page with the given tab caption ("&" marks the mnemonic,
    // "&&" a literal "&") and returns it for its controls.
    QWidget *addPage(const QString &objectName, const QString &caption);

    int count() const { return static_cast<int>(m_tabs.size()); }
    int currentIndex() const { return m_current; }
    QWidget *currentPage() const;
    void setCurrentIndex(int index);
    QString tabCaption(int index) const { return m_tabs[index].caption; }
    // The caption as it reads, without its mnemonic mark.
    QString tabName(int index) const;
    QWidget *page(int index) const { return m_tabs[index].page; }
    // Brings up a page as a click on its tab does, `changed` included.
    void choose(int index);
    QRect tabRect(int index) const { return m_tabs[index].rect; }
    int rowCount() const { return m_rowCount; }

signals:
    // The user chose another page.
    void changed();
    // The page is about to become the current one, by any means; a page
    // whose controls are made late can make them here, before it shows.
    void aboutToShowPage(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Tab {
        QString caption;
        QWidget *page = nullptr;
        QRect rect;
        int row = 0;
        int captionWidth = -1; // measured once per font; -1 until then
    };

    void layoutTabs();
    int tabAt(const QPoint &pos) const;
    void setHover(int index);
    QRect frameRect() const;

    QStackedWidget *m_stack;
    QList<Tab> m_tabs;
    int m_current = -1;
    int m_hover = -1;
    int m_rowCount = 1;
};
