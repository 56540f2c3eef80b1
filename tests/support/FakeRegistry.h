// A registry for tests: values kept in a map, lookups counted, and lookups that fail on demand.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/Registry.h"

namespace vardex::testing {

class FakeRegistry : public Registry {
public:
    ValueLookup FindValue(std::string_view key, std::string_view name) override {
        ++lookups;
        if (failLookups) {
            return {RegistryStatus::Failed, false};
        }
        return {RegistryStatus::Ok, values.count({std::string(key), std::string(name)}) > 0};
    }
    RegistryStatus SetDwordValue(std::string_view key, std::string_view name,
                                 uint32_t data) override {
        values[{std::string(key), std::string(name)}] = data;
        return RegistryStatus::Ok;
    }

    std::map<std::pair<std::string, std::string>, uint32_t> values;
    bool failLookups = false;
    int lookups = 0;
};

}  // namespace vardex::testing
