// SPDX-License-Identifier: MIT
#pragma once

#include <QMenu>

namespace controls {

// A drop-down menu that holds check items only (items carrying a tick).
// It looks and works as any menu; screen readers are told its items are
// check boxes with their state.
class CheckItemMenu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;
};

} // namespace controls
