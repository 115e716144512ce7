/*
 * Checks decoding of percent, backslash-hex and backslash-octal escapes, plain hex in both
 * directions, and percent encoding. The first test decodes each row of a table twice, once for
 * each rule on bad escapes. The other two encode bytes that include zero and 0xFF and decode them
 * again, so a codec that stops at a zero byte fails.
 */
#include "Base/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelx {
namespace {

using namespace std::string_literals;
using TextCodec::BadEscape;
using TextCodec::Escape;

struct UnescapeCase {
    Escape escape;
    std::string text;
    std::optional<std::string> refused; ///< with BadEscape::refuse
    // Decoding goes on after a bad escape, so "%zz%41" keeps "%zz" and still turns "%41" into "A".
    std::string kept;                   ///< with BadEscape::keepAsText
};

TEST(TextCodecTest, UnescapesEachFormAndAppliesTheCallersRuleToBadEscapes) {
    // Expected values with a zero byte need the s suffix: a plain literal would end at that byte
    // when made into a std::string.
    const UnescapeCase cases[] = {
        {Escape::percent, "/a%20b/%C3%a9", "/a b/\xC3\xA9", "/a b/\xC3\xA9"},
        {Escape::percent, "%00%FF", "\0\xFF"s, "\0\xFF"s},
        {Escape::percent, "100%", std::nullopt, "100%"},
        {Escape::percent, "a%4", std::nullopt, "a%4"},
        {Escape::percent, "%zz%41", std::nullopt, "%zzA"},
        // "%%41": the first "%" is bad, the second starts a good escape.
        {Escape::percent, "%%41", std::nullopt, "%A"},
        {Escape::percent, "back\\x41slash", "back\\x41slash", "back\\x41slash"},
        {Escape::backslashHex, "My\\x20Disk\\x2f", "My Disk/", "My Disk/"},
        {Escape::backslashHex, "end\\x2", std::nullopt, "end\\x2"},
        {Escape::backslashHex, "\\q\\xZZ", std::nullopt, "\\q\\xZZ"},
        {Escape::backslashHex, "\\\\x20", std::nullopt, "\\ "},
        {Escape::backslashHex, "50%20", "50%20", "50%20"},
        {Escape::backslashOctal, "a\\040b\\134", "a b\\", "a b\\"},
        {Escape::backslashOctal, "\\000", "\0"s, "\0"s},
        {Escape::backslashOctal, "\\377", "\xFF", "\xFF"},
        // Above \377 no byte is named.
        {Escape::backslashOctal, "\\400", std::nullopt, "\\400"},
        {Escape::backslashOctal, "\\089", std::nullopt, "\\089"},
        {Escape::backslashOctal, "end\\04", std::nullopt, "end\\04"},
        {Escape::percent, "", "", ""},
    };
    for (const UnescapeCase& c : cases) {
        EXPECT_EQ(TextCodec::unescaped(c.text, c.escape, BadEscape::refuse), c.refused) << c.text;
        EXPECT_EQ(TextCodec::unescaped(c.text, c.escape, BadEscape::keepAsText), c.kept) << c.text;
    }
}

TEST(TextCodecTest, HexCarriesEveryByteBothWays) {
    std::string every;
    // The counter is an int because an unsigned char wraps before 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    const std::string lower = TextCodec::hexEncoded(every);
    const std::string upper = TextCodec::hexEncoded(every, TextCodec::HexCase::upper);
    EXPECT_EQ(lower.substr(0, 6), "000102");
    EXPECT_EQ(lower.substr(lower.size() - 4), "feff");
    EXPECT_EQ(upper.substr(upper.size() - 4), "FEFF");
    EXPECT_EQ(TextCodec::hexDecoded(lower), every);
    EXPECT_EQ(TextCodec::hexDecoded(upper), every);
    EXPECT_EQ(TextCodec::hexDecoded(""), "");
    // Odd lengths leave half a byte over; blanks and a sign are refused too.
    for (const char* bad : {"a", "abc", "0g", "  ", "-1"})
        EXPECT_EQ(TextCodec::hexDecoded(bad), std::nullopt) << bad;
}

TEST(TextCodecTest, PercentEncodesWhatTheFormatDoesNotKeepAndDecodesBack) {
    // "%" is not kept, so it becomes "%25"; left as it is, decoding could take it for the start of
    // an escape.
    const auto keepLetters = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const std::string bytes = "ab c%\xFF\0/"s;
    const std::string encoded = TextCodec::percentEncoded(bytes, keepLetters);
    EXPECT_EQ(encoded, "ab%20c%25%FF%00%2F");
    EXPECT_EQ(TextCodec::unescaped(encoded, Escape::percent, BadEscape::refuse), bytes);
}

} // namespace
} // namespace pelx
