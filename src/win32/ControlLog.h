// For tests that drive the real program from outside: its windows' controls with their places
// on the screen, the windows it closes and the messages it shows, appended as UTF-8 lines to
// the file that VARDEX_CONTROL_LOG names. Child controls are no windows of the display that a
// test could find; this log is how it finds them. Nothing is written without the variable.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "console/Effects.h"

namespace vardex {

// "frame\t<window>\t<left>\t<top>\t<width>\t<height>" for the window with its frame, then
// "place\t<window>\t<control>\t<left>\t<top>\t<width>\t<height>" for its client area (as
// control "") and each control, then "shown\t<window>"; screen pixels.
void LogPlaces(const char* window, HWND handle,
               const std::vector<std::pair<std::string, HWND>>& controls);
// "closed\t<window>"
void LogClosed(const char* window);
// "message\t<title>\t<text>", a line end in the text written as "\n".
void LogMessage(const Message& message);

}  // namespace vardex
