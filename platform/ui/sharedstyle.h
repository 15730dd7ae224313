#pragma once
// A proxy over the application's style that draws the same pixels for less:
// title-bar icons made once, scroll bars kept as pixmaps, tall tab frames
// drawn in bands, item panels that paint nothing left out (see
// sharedstyle.cpp for why).

class QStyle;

namespace ui {

// The proxy over `base`, which it takes over.
QStyle* sharedStyleOver(QStyle* base);

// Puts the proxy over the application's style; a second call does nothing.
void useSharedStyle();

} // namespace ui
