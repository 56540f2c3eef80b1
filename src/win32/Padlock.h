// The padlock of the two password windows' picture boxes.
#pragma once

#include <windows.h>

namespace vardex {

// An icon of size by size pixels (32 at 96 DPI).
HICON MakePadlockIcon(int size);

}  // namespace vardex
