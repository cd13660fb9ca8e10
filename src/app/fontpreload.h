// SPDX-License-Identifier: MIT
#pragma once

#include <future>

// Starts reading fontconfig's configuration and font caches on a thread of
// its own, while the program connects to the display; the first font the
// program asks for then finds them read. Waiting on the result (or letting
// it go) ends that thread. An invalid result, when no thread could be
// started, leaves the reading to the first font, as usual.
std::future<void> preloadFontConfiguration();
