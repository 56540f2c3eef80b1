// The folders the program keeps its files in: the folder of the program file, where portable
// copies keep their two data files, and the user's own data folder.
#pragma once

#include <string>
#include <string_view>

namespace vardex {

// UTF-8, without a trailing separator ("" for the root of the file system).
std::string RunDirectory();

// dir + the system's separator + name.
std::string JoinPath(std::string_view dir, std::string_view name);

// The user's data folder for the program, UTF-8, which may not exist yet. Linux:
// $XDG_DATA_HOME/vardex, or ~/.local/share/vardex. Windows: %APPDATA%\Vardex.
std::string UserDataFolder();

// Whether this process may create files in the folder at path (a folder that is missing, or
// no folder, is not writable).
bool IsWritableFolder(const std::string& path);

// Makes the folder and every missing one above it, private to the user where the system has
// such modes; true when the folder is there afterwards.
bool MakeFolders(const std::string& path);

}  // namespace vardex
