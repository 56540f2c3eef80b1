#include "SingleInstanceGuard.h"

#include <optional>

#include "platform/CodePage.h"
#include "platform/InstanceMarker.h"
#include "platform/Md5.h"
#include "store/TextMarkers.h"

namespace vardex {

std::string InstanceEventName(std::string_view runDirectoryGbk) {
    return TextBeforeMarker(ReverseUtf16Text(runDirectoryGbk), "\\");
}

std::string RunDirectoryForInstanceName(std::string_view runDirectory) {
    // Like the system's own conversion of a path, a character without a GBK form becomes "?".
    // A path that is no UTF-8 is taken to be GBK already, as folders copied from Windows are.
    const std::optional<std::u16string> wide = Utf8ToUtf16(runDirectory);
    std::string gbk = wide ? Utf16ToGbkLossy(*wide) : std::string(runDirectory);
    for (char& c : gbk) {
        if (c == '/') {
            c = '\\';  // "/" is never a GBK trail byte
        }
    }
    return gbk;
}

std::string InstanceName(std::string_view runDirectory) {
    std::string name = InstanceEventName(RunDirectoryForInstanceName(runDirectory));
    if (name.empty()) {
        name = Md5Hex(kInstanceSeed);
    }
    return name;
}

bool GuardSingleInstance(std::string_view runDirectory, InstanceMarker& marker) {
    const std::string name = InstanceName(runDirectory);
    if (marker.IsRunning(name)) {
        return false;
    }
    marker.MarkRunning(name);  // a refusal leaves this copy unguarded, as it must
    return true;
}

}  // namespace vardex
