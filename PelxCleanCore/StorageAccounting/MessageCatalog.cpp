/*
 * Turns the bytes of a compiled catalog into a map from key to translated forms, and answers
 * lookups from it. Reading a path loads the file within the size limit and hands the bytes to the
 * parser, which settles the byte order, walks the two parallel descriptor tables and copies out
 * each usable entry. The header entry supplies the plural rule instead of a map entry, and the
 * counted lookup later uses that rule to index an entry's forms.
 */
#include "StorageAccounting/MessageCatalog.h"

#include <cstdint>

#include "Platform/Files/RegularFile.h"

namespace pelx {
namespace {

constexpr uint32_t magic = 0x950412de;
constexpr uint32_t swappedMagic = 0xde120495;

// Bounds-checked access to the catalog bytes. It holds only a view, so the bytes must outlive it
// and every string it returns.
class Reader {
public:
    Reader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    [[nodiscard]] std::optional<uint32_t> word(uint64_t offset) const {
        // Subtracting after the first test avoids a sum that could wrap. With 30 bytes, offset 26
        // leaves 4 and is read; offset 27 leaves 3 and gives nothing.
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data() + offset);
        // Assembling single bytes gives the same value on any host and needs no alignment of the
        // offset.
        const uint32_t little =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        return swapped_ ? __builtin_bswap32(little) : little;
    }

    /// The string described by the (length, offset) pair at `descriptor`, whole: a plural
    /// entry's key and translation hold their forms separated by NULs.
    [[nodiscard]] std::optional<std::string_view> string(uint64_t descriptor) const {
        const auto length = word(descriptor);
        const auto offset = word(descriptor + 4);
        if (!length || !offset) return std::nullopt;
        if (*offset > bytes_.size() || bytes_.size() - *offset < *length) return std::nullopt;
        return bytes_.substr(*offset, *length);
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

/// The NUL-separated parts of a string, in order, empty ones kept so each keeps its position.
std::vector<std::string> parts(std::string_view s) {
    std::vector<std::string> result;
    for (;;) {
        const size_t cut = s.find('\0');
        result.emplace_back(s.substr(0, cut));
        if (cut == std::string_view::npos) return result;
        s.remove_prefix(cut + 1);
    }
}

} // namespace

std::optional<MessageCatalog> MessageCatalog::parse(std::string_view bytes) {
    // 28 bytes is the size of the seven-word header, so the fixed header words read below all lie
    // inside.
    if (bytes.size() < 28) return std::nullopt;
    // The magic number is read as little-endian first; finding it reversed means every other word
    // must be swapped too.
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
        // Each table entry is a pair of words, hence 8 bytes apart. The 64-bit index makes the
        // whole sum 64-bit, so a huge count runs out of bounds and is refused instead of wrapping.
        const auto original = reader.string(*originals + i * 8);
        const auto value = reader.string(*translations + i * 8);
        if (!original || !value) return std::nullopt;
        // The key is the msgid; a plural entry's msgid_plural follows it after a NUL.
        const std::string_view key = original->substr(0, original->find('\0'));
        if (key.empty()) {
            catalog.rule_ = PluralRule::fromHeader(value->substr(0, value->find('\0')));
            continue;
        }
        std::vector<std::string> forms = parts(*value);
        // Splitting always yields at least one part, and entries whose first part is empty are
        // dropped, so a stored entry always has a non-empty first form to fall back on.
        if (forms.front().empty()) continue;
        copied += key.size() + value->size();
        if (copied > bytes.size()) return std::nullopt;
        // When a key occurs twice, the later entry replaces the earlier one.
        catalog.entries_.insert_or_assign(std::string(key), std::move(forms));
    }
    return catalog;
}

std::optional<MessageCatalog> MessageCatalog::read(const std::string& path) {
    const std::optional<std::string> bytes = RegularFile::read(path, maximumFileSize);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

// The returned pointer refers into the catalog's own map, so it is valid only while this catalog
// lives unchanged.
const std::string* MessageCatalog::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.front();
}

const std::string* MessageCatalog::find(std::string_view key, int64_t count) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    const size_t form = rule_.form(count);
    const std::vector<std::string>& forms = it->second;
    return form < forms.size() && !forms[form].empty() ? &forms[form] : &forms.front();
}

bool MessageCatalog::hasPluralForms(std::string_view key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.size() > 1;
}

} // namespace pelx
