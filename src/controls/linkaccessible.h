// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class TJDUrlLabel;

namespace controls {

// A link label as a screen reader meets it: a link named by its text,
// whose press (or "jump", the name browsers give a link's action) opens it
// as a click does.
QAccessibleInterface *linkAccessible(TJDUrlLabel *link);

} // namespace controls
