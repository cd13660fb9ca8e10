// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class QObject;

namespace controls {

// What a screen reader is told of a menu of check items and of its items:
// each item a check box of the menu, named by its caption, its tick its
// checked state. Null for anything else, which Qt then tells as ever.
QAccessibleInterface *checkItemAccessible(QObject *object);

} // namespace controls
