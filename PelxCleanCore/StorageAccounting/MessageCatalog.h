#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pelx {

/// The translations of one compiled gettext catalog (.mo file), read by our own parser so that
/// lookups depend neither on the C library's gettext nor on which locales the machine has.
/// Only the first form of each entry is kept: a plural entry answers to its singular key with
/// its first translation. The header entry (empty key) and empty translations are left out.
/// An immutable value once made; any number of threads may read it.
class MessageCatalog {
public:
    /// Catalogs larger than this are refused as malformed; ours are a few kilobytes.
    static constexpr size_t maximumFileSize = 16 * 1024 * 1024;

    /// Reads the catalog at `path` (opened without following a final symbolic link, read only
    /// when it is a regular file). Nothing when it cannot be opened or read, or is malformed.
    [[nodiscard]] static std::optional<MessageCatalog> read(const std::string& path);
    /// Parses the bytes of a .mo file in either byte order. Nothing when the magic number is
    /// wrong, any table or string lies outside the bytes, or the kept strings together are
    /// longer than the bytes (entries sharing their text).
    [[nodiscard]] static std::optional<MessageCatalog> parse(std::string_view bytes);

    /// The translation of `key`, or nothing when the catalog has none.
    [[nodiscard]] const std::string* find(std::string_view key) const;
    [[nodiscard]] size_t size() const { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> entries_;
};

} // namespace pelx
