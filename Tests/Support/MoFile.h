#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelx::test {

/// The bytes of a compiled gettext catalog holding `entries` (key, translation), in little or
/// big byte order, laid out as msgfmt does: header, key table, translation table, strings.
inline std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries,
                          bool bigEndian = false) {
    std::string out;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<char>((v >> shift) & 0xff));
        }
    };
    const auto n = static_cast<uint32_t>(entries.size());
    const uint32_t keys = 28, values = keys + 8 * n;
    uint32_t offset = values + 8 * n;
    word(0x950412de);
    word(0);
    word(n);
    word(keys);
    word(values);
    word(0);
    word(offset);
    std::string strings;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& entry : entries) {
            const std::string& s = pass == 0 ? entry.first : entry.second;
            word(static_cast<uint32_t>(s.size()));
            word(offset);
            offset += static_cast<uint32_t>(s.size()) + 1;
            strings += s;
            strings.push_back('\0');
        }
    }
    return out + strings;
}

} // namespace pelx::test
