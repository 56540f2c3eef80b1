/*
 * Ties the free restore and save functions to one path and remembers how the restores read the
 * file. After a restore that did not read whole, every save is refused, so what could not be read
 * is kept.
 */
#include "GroupFile.h"

#include <utility>

#include "GroupCatalogue.h"

namespace vardex {

GroupFile::GroupFile(std::string path) : path_(std::move(path)) {}

ComboState GroupFile::RestoreGroupCatalogue() {
    return GroupCatalogueOf(RestoreComboValue(kGroupComboName));
}

std::optional<ComboState> GroupFile::RestoreComboValue(std::string_view comboName) {
    IniValueRead read = ReadIniFileValue(path_, kComboSection, comboName);
    // Once a problem is recorded it is never replaced, so the first problem is kept. While reads
    // stay whole, each read refreshes the encoding.
    if (found_.whole()) {
        found_ = GroupFileStatus{read.problem, read.encoding, std::move(read.reason)};
    }
    return DecodeComboValue(read.value);
}

WriteResult GroupFile::SaveGroupCatalogue(const ComboState& catalogue) {
    return SaveComboValue(kGroupComboName, catalogue);
}

WriteResult GroupFile::SaveComboValue(std::string_view comboName, const ComboState& state) {
    if (!found_.whole()) {
        return {false, "启动时没有完整读取这个文件（" + found_.reason +
                           "），为免丢失读不到的分组，不覆盖它"};
    }
    return vardex::SaveComboValue(path_, comboName, state);
}

}  // namespace vardex
