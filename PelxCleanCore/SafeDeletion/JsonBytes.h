#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

/// Texts that may be any bytes (paths, names) in the JSON the history keeps: display text under
/// the key, and the exact bytes, as lower-case hexadecimal, under the key with "Bytes" appended
/// when they are not UTF-8. Pure; any thread.
namespace pelx::JsonBytes {

/// Writes `bytes` under `key` (and its "Bytes" twin when needed).
void write(nlohmann::json& object, const char* key, const std::string& bytes);

/// Reads what `write` wrote into `out`, preferring the exact bytes. True with `out` empty when
/// the key is missing or null: each caller decides whether that is allowed. False when a value
/// has the wrong type, the hexadecimal does not decode, or the bytes hold a NUL, which would cut
/// the text short wherever it is handed to the system.
[[nodiscard]] bool read(const nlohmann::json& object, const char* key, std::optional<std::string>& out);

} // namespace pelx::JsonBytes
