// ms.ini as the tests look into it: the file's bytes deciphered.
#pragma once

#include <string>

#include "TempDir.h"
#include "store/Rc4Crypt.h"
#include "store/StoreFormat.h"

namespace vardex::testing {

inline std::string Deciphered(const std::string& path) {
    return Rc4Crypt(ReadFileBytes(path), kStoreKey);
}

}  // namespace vardex::testing
