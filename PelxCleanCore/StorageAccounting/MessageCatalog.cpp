#include "StorageAccounting/MessageCatalog.h"

#include <cstdint>

#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint32_t magic = 0x950412de;
constexpr uint32_t swappedMagic = 0xde120495;

class Reader {
public:
    Reader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    [[nodiscard]] std::optional<uint32_t> word(uint64_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data() + offset);
        const uint32_t little =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        return swapped_ ? __builtin_bswap32(little) : little;
    }

    /// The string described by the (length, offset) pair at `descriptor`, cut at its first NUL
    /// (which separates a plural entry's forms).
    [[nodiscard]] std::optional<std::string_view> string(uint64_t descriptor) const {
        const auto length = word(descriptor);
        const auto offset = word(descriptor + 4);
        if (!length || !offset) return std::nullopt;
        if (*offset > bytes_.size() || bytes_.size() - *offset < *length) return std::nullopt;
        std::string_view s = bytes_.substr(*offset, *length);
        return s.substr(0, s.find('\0'));
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

} // namespace

std::optional<MessageCatalog> MessageCatalog::parse(std::string_view bytes) {
    if (bytes.size() < 28) return std::nullopt;
    const auto first = Reader(bytes, false).word(0);
    if (first != magic && first != swappedMagic) return std::nullopt;
    const Reader reader(bytes, first == swappedMagic);
    const auto count = reader.word(8);
    const auto originals = reader.word(12);
    const auto translations = reader.word(16);
    if (!count || !originals || !translations) return std::nullopt;

    MessageCatalog catalog;
    // Entries may point into the same bytes; copying each would let a small file fill memory.
    uint64_t copied = 0;
    for (uint64_t i = 0; i < *count; ++i) {
        const auto key = reader.string(*originals + i * 8);
        const auto value = reader.string(*translations + i * 8);
        if (!key || !value) return std::nullopt;
        if (key->empty() || value->empty()) continue;
        copied += key->size() + value->size();
        if (copied > bytes.size()) return std::nullopt;
        catalog.entries_.insert_or_assign(std::string(*key), std::string(*value));
    }
    return catalog;
}

std::optional<MessageCatalog> MessageCatalog::read(const std::string& path) {
    const std::optional<std::string> bytes = RegularFile::read(path, maximumFileSize);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

const std::string* MessageCatalog::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace pelx
