// SPDX-License-Identifier: MIT
#pragma once

namespace controls {

// Tells screen readers what the program's own controls are: the page
// control is a page tab list whose tabs hold their pages, the month grid
// a table of days, the announcer a status area holding a notification,
// the links links, every text box the program's own text answers, and the
// items of a menu of check items check boxes. Call it once the application
// object exists.
void installAccessibility();

} // namespace controls
