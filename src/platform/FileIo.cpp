/*
 * Gives the unbounded read: ReadWholeFileAtMost with SIZE_MAX, keeping only the bytes and dropping
 * any failure reason.
 */
#include "FileIo.h"

#include <cstdint>
#include <utility>

namespace vardex {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    ReadResult read = ReadWholeFileAtMost(path, SIZE_MAX);
    if (!read.ok()) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

}  // namespace vardex
