// BuiltInIcons: the program's own window icons, compiled into the binary.
//
// Resource 107 is the big icon (32 by 32), 108 the small one (16 by 16); the
// main window shows them unless the settings bigIcon and smallIcon name icon
// files that can be read (PCWindowManager::SetIcons).
#pragma once

#include "Platform/IconFile.h"

namespace velmar
{

constexpr int BigIconResource = 107;
constexpr int SmallIconResource = 108;

// The icon of that resource number; an empty image for any other number.
IconImage GetBuiltInIcon(int resourceId);

} // namespace velmar
