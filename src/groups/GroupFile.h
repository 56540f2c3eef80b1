// fz.ini as a run meets it: read at start, remembered as found, and never saved over when it did
// not read whole, so that what could not be read is not lost by the run's saves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ComboValue.h"
#include "IniFile.h"
#include "platform/FileIo.h"

namespace vardex {

// How the group file read at the restores of a run.
struct GroupFileStatus {
    // None when the file is missing or read whole; else the first problem a restore met.
    IniValueRead::Problem problem = IniValueRead::Problem::None;
    TextEncoding encoding = TextEncoding::Gbk;  // as found; a save writes the same
    std::string reason;                         // UTF-8, for the user, when not whole

    bool whole() const { return problem == IniValueRead::Problem::None; }
};

class GroupFile {
public:
    // path: the group file, GroupFilePath of the run directory.
    explicit GroupFile(std::string path);

    const std::string& Path() const { return path_; }

    // The group catalogue as the file keeps it, or the initial one (see GroupCatalogueOf).
    ComboState RestoreGroupCatalogue();
    // Any combo box the file keeps; nullopt: leave the box as it is.
    std::optional<ComboState> RestoreComboValue(std::string_view comboName);

    // How the restores so far read the file.
    const GroupFileStatus& Found() const { return found_; }

    // Writes the combo box's value as SaveComboValue does, unless the file did not read whole at
    // a restore: then the file is left as it was found, and the result says why.
    WriteResult SaveGroupCatalogue(const ComboState& catalogue);
    WriteResult SaveComboValue(std::string_view comboName, const ComboState& state);

private:
    std::string path_;
    GroupFileStatus found_;
};

}  // namespace vardex
