/*
 * Turns byte counts, numbers, durations and dates into text for the locale that Localizer reports
 * at each call. Number formatters are built once per locale and shared between threads, while date
 * formatters are kept per thread. Byte counts are rounded in integer arithmetic first and reach
 * ICU as decimal text, so the choice of unit and the digits shown come from the same rounded
 * value. Where ICU reports an error for a number, plain digits are returned instead.
 */
#include "StorageAccounting/ByteFormat.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/datefmt.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/rbnf.h>

#include "StorageAccounting/Localizer.h"

namespace pelx::ByteFormat {
namespace {

namespace number = icu::number;

/// One decimal unit: the bytes it stands for and the fraction digits it is shown with.
struct Unit {
    // A function and not a value, so the unit is created only when the formatters of a locale are
    // built.
    icu::MeasureUnit (*measure)();
    int64_t divisor;
    int fractionDigits;
};

// Must stay in ascending order: string() takes the first unit that fits, and the first divisor is
// also the limit below which plain bytes are shown.
const std::array<Unit, 5> scaledUnits{{
    {&icu::MeasureUnit::getKilobyte, 1'000, 0},
    {&icu::MeasureUnit::getMegabyte, 1'000'000, 1},
    {&icu::MeasureUnit::getGigabyte, 1'000'000'000, 2},
    {&icu::MeasureUnit::getTerabyte, 1'000'000'000'000, 2},
    {&icu::MeasureUnit::getPetabyte, 1'000'000'000'000'000, 2},
}};

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

/// The immutable (and so thread-safe) ICU number formatters of one locale.
struct NumberFormatters {
    explicit NumberFormatters(const icu::Locale& locale)
        : count(number::NumberFormatter::withLocale(locale)),
          bytes(number::NumberFormatter::withLocale(locale)
                    .unit(icu::MeasureUnit::getByte())
                    .unitWidth(UNUM_UNIT_WIDTH_FULL_NAME)),
          tenths(number::NumberFormatter::withLocale(locale)
                     .roundingMode(UNUM_ROUND_HALFUP)
                     .precision(number::Precision::fixedFraction(1))) {
        // Each formatter sits at the index of its unit, as string() uses one index for both
        // arrays. The precision is a maximum, so "1.50" is shown as 1.5.
        for (size_t i = 0; i < scaledUnits.size(); ++i) {
            scaled[i] = number::NumberFormatter::withLocale(locale)
                            .unit(scaledUnits[i].measure())
                            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                            .roundingMode(UNUM_ROUND_HALFUP)
                            .precision(number::Precision::maxFraction(scaledUnits[i].fractionDigits));
        }
        // Has to come after the loop, because it formats with the first scaled formatter.
        zero = spelledOutZero(locale);
    }

    /// "0 kB" with its digit replaced by the locale's word for zero, capitalised.
    std::string spelledOutZero(const icu::Locale& locale) const {
        UErrorCode status = U_ZERO_ERROR;
        const number::FormattedNumber formatted = scaled[0].formatInt(0, status);
        icu::UnicodeString text = formatted.toString(status);
        icu::ConstrainedFieldPosition position;
        position.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_INTEGER_FIELD);
        // Finds where the digit stands, since a locale may put the unit before it. Without a
        // position the text with the digit is returned.
        if (U_FAILURE(status) || !formatted.nextPosition(position, status) || U_FAILURE(status))
            return utf8(text);

        icu::RuleBasedNumberFormat spellout(icu::URBNF_SPELLOUT, locale, status);
        icu::UnicodeString word;
        if (U_SUCCESS(status)) spellout.format(int32_t{0}, word);
        // A locale without a spelled-out zero keeps the digit.
        if (word.isEmpty()) return utf8(text);
        word.replace(0, 1, icu::UnicodeString(word, 0, 1).toTitle(nullptr, locale));
        // Replaces only the digit's range, so "0 kB" becomes "Zero kB" and the unit and spacing
        // stay as the locale wrote them.
        text.replace(position.getStart(), position.getLimit() - position.getStart(), word);
        return utf8(text);
    }

    number::LocalizedNumberFormatter count;
    number::LocalizedNumberFormatter bytes;
    number::LocalizedNumberFormatter tenths;
    std::array<number::LocalizedNumberFormatter, scaledUnits.size()> scaled;
    std::string zero;
};

// Returns shared ownership, so a caller formats without holding the lock. The key is the locale
// name, so a change of language takes effect at the next call.
std::shared_ptr<const NumberFormatters> numberFormatters() {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const NumberFormatters>> cache;
    const std::string name = Localizer::locale();
    const std::lock_guard<std::mutex> lock(mutex);
    auto& entry = cache[name];
    // Built while the lock is held, so two threads asking for a new locale do not both build it.
    if (!entry) entry = std::make_shared<const NumberFormatters>(icu::Locale(name.c_str()));
    return entry;
}

std::string format(const number::LocalizedNumberFormatter& formatter, int64_t value) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out = utf8(formatter.formatInt(value, status).toString(status));
    return U_SUCCESS(status) ? out : std::to_string(value);
}

/// `numerator` / `divisor` rounded half up to `digits` fraction digits, as a decimal text.
std::string roundedDecimal(int64_t numerator, int64_t divisor, int digits, unsigned __int128& scaled) {
    // Works in 128 bits because a large 64-bit count times 100 would overflow. The numerator must
    // not be negative. For 1,550,000 bytes in megabytes with one digit, (15,500,000 + 500,000) /
    // 1,000,000 gives 16, written "1.6".
    unsigned __int128 power = 1;
    for (int i = 0; i < digits; ++i) power *= 10;
    scaled =
        (static_cast<unsigned __int128>(numerator) * power + static_cast<unsigned __int128>(divisor) / 2) /
        static_cast<unsigned __int128>(divisor);
    const auto whole = static_cast<uint64_t>(scaled / power);
    std::string text = std::to_string(whole);
    if (digits > 0) {
        std::string fraction = std::to_string(static_cast<uint64_t>(scaled % power));
        // Restores leading zeros of the fraction: a scaled value of 105 with two digits splits
        // into 1 and 5 and must read "1.05", not "1.5".
        text += "." + std::string(static_cast<size_t>(digits) - fraction.size(), '0') + fraction;
    }
    return text;
}

/// Date formatters are not safe to share between threads, so each thread keeps its own.
const icu::DateFormat* dateFormatter(bool withTime) {
    // One map for dates alone and one for dates with time, indexed by the flag. The pointer
    // returned belongs to the calling thread and must not be handed to another.
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> cache[2];
    const std::string name = Localizer::locale();
    auto& entry = cache[withTime][name];
    if (!entry) {
        const icu::Locale locale(name.c_str());
        entry.reset(withTime ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                                       icu::DateFormat::kShort, locale)
                             : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    }
    return entry.get();
}

std::string formatDate(Date when, bool withTime) {
    const icu::DateFormat* formatter = dateFormatter(withTime);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    // ICU may fail to create a formatter; the text is then the seconds since the epoch.
    if (!formatter) return std::to_string(milliseconds.count() / 1000);
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(milliseconds.count()), text);
    return utf8(text);
}

} // namespace

std::string string(int64_t bytes) {
    const auto formatters = numberFormatters();
    // Negative counts are shown as zero too, which also keeps them out of the unsigned arithmetic
    // below.
    if (bytes <= 0) return formatters->zero;
    if (bytes < scaledUnits[0].divisor) return format(formatters->bytes, bytes);
    for (size_t i = 0; i < scaledUnits.size(); ++i) {
        const Unit& unit = scaledUnits[i];
        unsigned __int128 scaled = 0;
        const std::string decimal = roundedDecimal(bytes, unit.divisor, unit.fractionDigits, scaled);
        unsigned __int128 limit = 1000;
        for (int d = 0; d < unit.fractionDigits; ++d) limit *= 10;
        // Compares the rounded value, not the bytes: 999,950 rounds to 1000 kB, reaches the limit
        // and is shown as 1 MB. The last unit has no successor and takes any size.
        if (scaled >= limit && i + 1 < scaledUnits.size()) continue;
        UErrorCode status = U_ZERO_ERROR;
        std::string out = utf8(formatters->scaled[i].formatDecimal(decimal.c_str(), status).toString(status));
        if (U_SUCCESS(status)) return out;
        break;
    }
    return std::to_string(bytes);
}

std::string count(int64_t value) { return format(numberFormatters()->count, value); }

std::string seconds(double duration) {
    // Anything that would round to zero tenths, and what is no duration at all, is under one.
    const bool underATenth = !(duration >= 0.1);
    UErrorCode status = U_ZERO_ERROR;
    const std::string number =
        utf8(numberFormatters()->tenths.formatDouble(underATenth ? 0.1 : duration, status).toString(status));
    if (U_FAILURE(status)) return underATenth ? "< 0.1 s" : std::to_string(duration) + " s";
    // A duration of 0.04 gives "< 0.1 s" with the number in the locale's form; the "s" is not
    // localised.
    return (underATenth ? "< " : "") + number + " s";
}

std::string date(Date when) { return formatDate(when, false); }

std::string dateTime(Date when) { return formatDate(when, true); }

} // namespace pelx::ByteFormat
