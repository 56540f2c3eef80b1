// Names of the program's resources, shared by the .rc file and the code.
#pragma once

#define VARDEX_ICON 1
