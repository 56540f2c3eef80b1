// The server list's state pictures: small monitors with a green, red and yellow screen
// (online, offline, not yet pinged), 12 by 13 pixels at 96 DPI.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace vardex {

// An image list of the three, for the list's state pictures, scaled for dpi.
HIMAGELIST MakeStatePictures(int dpi);

}  // namespace vardex
