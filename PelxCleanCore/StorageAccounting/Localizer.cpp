#include "StorageAccounting/Localizer.h"

#include "StorageAccounting/TextFormat.h"

namespace pelx {

std::string TextArgument::text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    return std::to_string(std::get<long long>(value_));
}

// The catalog lookup comes with the message tables; until then every key is its own text.
std::string L(std::string_view key) { return std::string(key); }

std::string L(std::string_view key, std::span<const TextArgument> arguments) {
    return formatText(L(key), arguments);
}

} // namespace pelx
