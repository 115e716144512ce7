#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "StorageAccounting/PluralRule.h"

namespace pelx {

/// The translations of one compiled gettext catalog (.mo file), read by our own parser so that
/// lookups depend neither on the C library's gettext nor on which locales the machine has.
/// A plural entry answers to its singular key (its msgid) with every form it has; which form a
/// count takes is the header's "Plural-Forms" rule. The header entry (empty key) and empty
/// translations are left out. An immutable value once made; any number of threads may read it.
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

    /// The translation of `key` (the first form of a plural entry), or nothing when the catalog has none.
    [[nodiscard]] const std::string* find(std::string_view key) const;
    /// The form of `key`'s translation that `count` takes under the catalog's rule: the first form
    /// of an entry without plural forms, and the first form too when the rule names a form the
    /// entry lacks or leaves empty. Nothing when the catalog has no translation of `key`.
    [[nodiscard]] const std::string* find(std::string_view key, int64_t count) const;
    /// True when the catalog's translation of `key` has plural forms, so that only a count can
    /// choose its text.
    [[nodiscard]] bool hasPluralForms(std::string_view key) const;
    [[nodiscard]] size_t size() const { return entries_.size(); }
    [[nodiscard]] const PluralRule& pluralRule() const { return rule_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    /// Every form of each translation, in the catalog's order.
    std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> entries_;
    PluralRule rule_;
};

} // namespace pelx
