#pragma once
// Windows virtual-key codes of Qt keys, for key tables that name keys as
// the original program does (VK_RETURN 13, VK_F2 0x71, ...).
#include <Qt>

namespace ui {

// The virtual-key code of a Qt key, 0 where there is none.
int virtualKey(int qtKey);

} // namespace ui
