// SPDX-License-Identifier: MIT
#pragma once

#include "conversion/page.h"

#include <QList>

class QLabel;
class QPlainTextEdit;
class QWidget;

// What a page's reference panels give the main window: the reference
// texts, where a press sends the focus to the input box, and the clickable
// word that opens the photo window.
struct PagePanels {
    QList<QPlainTextEdit *> texts;
    QLabel *photoWord = nullptr;
};

// Builds the "Did you know ?" panels, the two links and the About-the-author
// page on the page widget of `page`; pages without panels get none. The
// Velocity page's text takes its place in that page's tab order between the
// upper and the lower conversion groups, which must exist already.
PagePanels buildReferencePanels(conversion::Page page, QWidget *pageWidget);
