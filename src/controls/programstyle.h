// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace controls {

// The program's style: the platform's own, except that
// - a menu item that can be ticked shows a tick alone when it is ticked and
//   nothing when it is not, as classic menus do, rather than a check box;
// - the menu bar's overflow arrows are read from their image files only when
//   one is first drawn. Reading them at once (every menu bar makes its
//   overflow button when it is created) loads every image-format plugin
//   while the main window is being built, and this program's menu bar never
//   overflows.
class ProgramStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace controls
