/*
 * Stores byte strings in JSON as a readable text plus, for bytes that are not UTF-8, an exact
 * hexadecimal twin.
 */
#include "SafeDeletion/JsonBytes.h"

#include <nlohmann/json.hpp>

#include "Base/TextCodec.h"
#include "Base/Utf8.h"

namespace pelx::JsonBytes {

void write(nlohmann::json& object, const char* key, const std::string& bytes) {
    object[key] = repairedUtf8(bytes);
    if (!isValidUtf8(bytes)) object[std::string(key) + "Bytes"] = TextCodec::hexEncoded(bytes);
}

bool read(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    // Cleared first, so that a value left from an earlier read cannot pass for a missing key.
    out.reset();
    const auto text = object.find(key);
    if (text == object.end() || text->is_null()) return true;
    if (!text->is_string()) return false;
    const auto hex = object.find(std::string(key) + "Bytes");
    if (hex == object.end() || hex->is_null()) {
        out = text->get<std::string>();
    } else {
        if (!hex->is_string()) return false;
        out = TextCodec::hexDecoded(hex->get<std::string>());
        if (!out) return false;
    }
    if (out->find('\0') == std::string::npos) return true;
    out.reset();
    return false;
}

} // namespace pelx::JsonBytes
