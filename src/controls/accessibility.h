// SPDX-License-Identifier: MIT
#pragma once

namespace controls {

// Tells screen readers what the program's own controls are: the page
// control is a page tab list whose tabs hold their pages, and the
// announcer a status area holding a notification. Call it once the
// application object exists.
void installAccessibility();

} // namespace controls
