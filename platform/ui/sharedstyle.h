#pragma once
// A proxy over the application's style that draws the same pixels for less:
// title-bar icons made once, scroll bars kept as pixmaps, tall tab frames
// drawn in bands (see sharedstyle.cpp for why).

namespace ui {

// Puts the proxy over the application's style; a second call does nothing.
void useSharedStyle();

} // namespace ui
