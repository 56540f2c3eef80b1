// The server lists the benchmarks work on: every address on loopback, so that whatever probes
// them never leaves the machine.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/RunDirectory.h"
#include "store/Rc4Crypt.h"
#include "store/ServerTable.h"
#include "store/StoreFormat.h"

namespace vardex::bench {

// Servers 1..count: 127.a.b.c, a remark "服务器 n", groups Web and DB in turn.
inline void FillTable(ServerTable& table, int count) {
    for (int i = 1; i <= count; ++i) {
        ServerRecord r;
        r.address = "127." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                    std::to_string(i % 256);
        r.port = "3389";
        r.account = "Administrator";
        r.password = "p@ss" + std::to_string(i);
        r.remark = "\xB7\xFE\xCE\xF1\xC6\xF7 " + std::to_string(i);  // 服务器 n
        r.group = i % 2 ? "Web" : "DB";
        table.Append(r);
    }
}

// A fresh folder holding ms.ini with those servers; removed with everything in it at the end.
class StoreFolder {
public:
    explicit StoreFolder(int servers) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vardex-bench-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
        ServerTable table;
        FillTable(table, servers);
        WriteWholeFileAtomic(JoinPath(path_, "ms.ini"),
                             Rc4Crypt(BuildStorePlaintext(table, WindowSettings(), ""), kStoreKey),
                             FileAccess::OwnerOnly);
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace vardex::bench
