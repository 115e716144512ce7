/*
 * Finds the text of a key in a chain of catalogs ordered from the most specific language to
 * English, then fills in its arguments. The settings, the catalogs read and the current chain
 * share one state behind a mutex; changing a setting drops the chain, and the next lookup rebuilds
 * it. Lookups take a shared reference to the chain under the lock and search it after release. The
 * `L` functions sit on top and choose between plain and counted lookup.
 */
#include "StorageAccounting/Localizer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "StorageAccounting/MessageCatalog.h"
#include "StorageAccounting/PluralText.h"
#include "StorageAccounting/TextFormat.h"

namespace pelx {

std::string TextArgument::text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    return std::to_string(std::get<long long>(value_));
}

namespace Localizer {
namespace {

constexpr std::string_view defaultLocale = "en_US";
constexpr std::string_view catalogFile = "/LC_MESSAGES/pelxclean.mo";

using CatalogChain = std::vector<std::shared_ptr<const MessageCatalog>>;

/// The two settings, the catalogs read so far, and the chain of the current settings.
struct State {
    // Guards every field below. The functions ending in `Locked` expect the caller to hold it and
    // must not lock it again, as it is not recursive.
    std::mutex mutex;
    std::optional<std::string> bundle;
    std::optional<std::string> locale;
    /// Keyed by catalog path; null when the file is missing or malformed, so it is tried once.
    std::map<std::string, std::shared_ptr<const MessageCatalog>> catalogs;
    // Null means it must be rebuilt from the settings at the next lookup.
    std::shared_ptr<const CatalogChain> chain;
};

State& state() {
    static State instance;
    return instance;
}

// The reference is valid under the lock alone, so public callers return a copy.
std::string& bundleLocked(State& s) {
    if (!s.bundle) s.bundle = PELX_LOCALE_DIR;
    return *s.bundle;
}

std::string& localeLocked(State& s) {
    if (!s.locale) s.locale = environmentLocale();
    return *s.locale;
}

/// "fr_CA" → fr_CA, fr, en; "en_US" → en_US, en.
std::vector<std::string> languagesOf(const std::string& locale) {
    std::vector<std::string> names;
    // Cuts at the last "_" each time: "fr_CA" gives "fr_CA", then "fr", then an empty name that
    // ends the loop.
    for (std::string name = locale; !name.empty();) {
        names.push_back(name);
        const size_t cut = name.rfind('_');
        name = cut == std::string::npos ? std::string() : name.substr(0, cut);
    }
    // English closes every chain, but is not added twice when the locale already ends in it.
    if (names.empty() || names.back() != "en") names.emplace_back("en");
    return names;
}

std::shared_ptr<const CatalogChain> chainLocked(State& s) {
    if (s.chain) return s.chain;
    auto chain = std::make_shared<CatalogChain>();
    for (const std::string& language : languagesOf(localeLocked(s))) {
        const std::string path = bundleLocked(s) + "/" + language + std::string(catalogFile);
        // The null entry goes in before the read, so a failed read leaves it there and the path is
        // not tried again. Entries outlive a change of setting, so switching back to an earlier
        // locale reads nothing from disk.
        auto [it, inserted] = s.catalogs.try_emplace(path);
        if (inserted) {
            if (auto catalog = MessageCatalog::read(path))
                it->second = std::make_shared<const MessageCatalog>(std::move(*catalog));
        }
        if (it->second) chain->push_back(it->second);
    }
    s.chain = std::move(chain);
    return s.chain;
}

} // namespace

std::string bundle() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return bundleLocked(s);
}

void setBundle(std::string directory) {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.bundle = std::move(directory);
    // The cached catalogs can stay, because their keys contain the bundle folder.
    s.chain.reset();
}

std::string locale() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return localeLocked(s);
}

void setLocale(std::string_view name) {
    std::string normalised = localeName(name);
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.locale = std::move(normalised);
    s.chain.reset();
}

std::string localeName(std::string_view posixValue) {
    // With neither "." nor "@" the search gives `npos` and the whole value is kept;
    // "fr_CA.UTF-8@euro" is cut at position 5 to "fr_CA".
    std::string name(posixValue.substr(0, posixValue.find_first_of(".@")));
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    const bool valid =
        !name.empty() && name.front() != '_' && name.back() != '_' &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
            std::string::npos;
    if (!valid || name == "C" || name == "POSIX") return std::string(defaultLocale);
    return name;
}

std::string environmentLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when its value is unusable: LC_ALL=C with
        // LANG=fr_CA.UTF-8 gives "en_US".
        if (value && *value) return localeName(value);
    }
    return std::string(defaultLocale);
}

namespace {

#ifdef PELX_DEBUG_BUILD
constexpr bool stopsByDefault = true;
#else
constexpr bool stopsByDefault = false;
#endif

std::atomic<bool> stopsOnUncounted{stopsByDefault};

std::shared_ptr<const CatalogChain> currentChain() {
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return chainLocked(s);
}

} // namespace

// Relaxed order is enough, as the flag stands alone and publishes no other data.
bool stopsOnUncountedPlurals() { return stopsOnUncounted.load(std::memory_order_relaxed); }

void setStopsOnUncountedPlurals(bool stops) { stopsOnUncounted.store(stops, std::memory_order_relaxed); }

std::string text(std::string_view key) {
    // Held here: a setting changed meanwhile may drop the state's own reference.
    const std::shared_ptr<const CatalogChain> chain = currentChain();
    for (const auto& catalog : *chain) {
        if (const std::string* found = catalog->find(key)) return *found;
    }
    return std::string(key);
}

// Like the lookup without a count, but each catalog is asked for the form that fits `count`. The
// key comes back unchanged when the whole chain has no match.
std::string text(std::string_view key, int64_t count) {
    const std::shared_ptr<const CatalogChain> chain = currentChain();
    for (const auto& catalog : *chain) {
        if (const std::string* found = catalog->find(key, count)) return *found;
    }
    return std::string(key);
}

} // namespace Localizer

namespace {

/// Stops the program when the switch asks for it and a catalog of the current locale has plural
/// forms for `key`: a text only its count can choose, looked up without one.
void checkCounted(std::string_view key) {
    if (!Localizer::stopsOnUncountedPlurals()) return;
    const std::shared_ptr<const Localizer::CatalogChain> chain = Localizer::currentChain();
    // One catalog of the chain with plural forms is enough to stop, even if a more specific one
    // holds a plain text for the key.
    if (std::ranges::none_of(*chain, [&](const auto& catalog) { return catalog->hasPluralForms(key); }))
        return;
    // A view need not end in a null byte, so its length is passed along.
    std::fprintf(stderr, "A text with plural forms needs its count (an integer argument, or Ln): \"%.*s\"\n",
                 static_cast<int>(key.size()), key.data());
    std::abort();
}

} // namespace

std::string L(std::string_view key) {
    checkCounted(key);
    return Localizer::text(key);
}

std::string L(std::string_view key, std::span<const TextArgument> arguments) {
    // A text with plural forms takes the form of its first integer argument.
    for (const TextArgument& argument : arguments) {
        // The position of the integer does not matter: for the arguments "Photos", 3, 8 the count
        // is 3, and all three still fill placeholders. This path skips `checkCounted`, since a
        // count is present.
        if (!argument.isText()) return Ln(key, std::stoll(argument.text()), arguments);
    }
    checkCounted(key);
    return formatText(Localizer::text(key), arguments);
}

// `count` just selects the form; to appear in the text it must also be among `arguments`.
std::string Ln(std::string_view key, int64_t count, std::span<const TextArgument> arguments) {
    return formatText(Localizer::text(key, count), arguments);
}

} // namespace pelx
