/*
 * Checks the guard that inspects a property list before the system library parses it, so that
 * hostile nesting can't exhaust the stack or memory. The helpers write XML and binary lists by
 * hand, because the shapes needed here include cycles and shared containers.
 * PlistNesting::isShallow is tested on those bytes directly, and some of them are then placed in
 * bundles to check that AppInventory refuses them too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Applications/AppInventory.h"
#include "Platform/Bundles/PlistNesting.h"
#include "Support/BundleFixture.h"
#include "Support/MachOFixture.h"
#include "Support/TempDir.h"

namespace pelx {
namespace {

// Even levels are dictionaries with one key, odd levels arrays. A depth of 2 gives
// <dict><key>k</key><array></array></dict> inside the plist element, with the inner text placed in
// the deepest container.
std::string nestedXml(int depth, const std::string& inner = "") {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i) xml += i % 2 ? "<array>" : "<dict><key>k</key>";
    xml += inner;
    // Counts down with the same parity test, so each closing tag matches the opening tag of its
    // level.
    for (int i = depth; i-- > 0;) xml += i % 2 ? "</array>" : "</dict>";
    return xml + "</plist>";
}

void putBE(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

/// A binary list of `count` one-element arrays, each referring to the next; the last refers
/// to `lastRef` (a cycle when it points back) or is empty.
std::string chainedBinary(uint64_t count, std::optional<uint64_t> lastRef = std::nullopt) {
    std::string data = "bplist00";
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < count; ++i) {
        offsets.push_back(data.size());
        const bool last = i + 1 == count;
        if (last && !lastRef) {
            // In a marker byte the high nibble a means array and the low nibble is the element
            // count, so this is an empty array and 0xa1 below holds one reference.
            data += '\xa0';
            continue;
        }
        data += '\xa1';
        putBE(data, last ? *lastRef : i + 1, 4);
    }
    const uint64_t table = data.size();
    for (const uint64_t offset : offsets) putBE(data, offset, 4);
    // The trailer is 32 bytes: six zeros, the width of an offset, the width of a reference, then
    // the object count, the top object's index and the table's position as 8-byte numbers.
    data += std::string(6, '\0');
    data += '\x04';
    data += '\x04';
    putBE(data, count, 8);
    putBE(data, 0, 8);
    putBE(data, table, 8);
    return data;
}

/// A binary dictionary whose `values` (below 14) entries all refer to one string, then a chain of `depth`
/// two-element arrays whose elements both refer to the next array: expanded, 2^depth objects.
std::string sharedBinary(int depth, int values = 1) {
    std::string data = "bplist00";
    std::vector<uint64_t> offsets;
    // Object 0 is the dictionary. The two-element arrays take indices 3 to 3 + depth - 1, the
    // empty array that ends the chain is 3 + depth, and the extra keys follow it.
    const uint64_t key = 1, shared = 2, firstArray = 3;
    offsets.push_back(data.size());
    // The count sits in the low nibble, where 15 would announce a longer form. That is why values
    // must stay below 14.
    data += static_cast<char>(0xd0 | (values + 1));
    // A binary dictionary lists all its key references before its values. With depth 3 and one
    // value the keys are objects 1 and 7, the values objects 3 and 2.
    for (int i = 0; i <= values; ++i) putBE(data, i == 0 ? key : firstArray + depth + i, 2);
    putBE(data, firstArray, 2);
    for (int i = 0; i < values; ++i) putBE(data, shared, 2);
    offsets.push_back(data.size());
    data += "\x51k";
    offsets.push_back(data.size());
    data += "\x51v";
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(data.size());
        data += '\xa2';
        putBE(data, firstArray + i + 1, 2);
        putBE(data, firstArray + i + 1, 2);
    }
    offsets.push_back(data.size());
    data += '\xa0';
    for (int i = 1; i <= values; ++i) {
        offsets.push_back(data.size());
        // The letter varies with i, so that no two keys of the dictionary are equal.
        data += "\x52k" + std::string(1, static_cast<char>('a' + i % 26));
    }
    const uint64_t table = data.size();
    for (const uint64_t offset : offsets) putBE(data, offset, 4);
    data += std::string(6, '\0');
    data += '\x04';
    data += '\x02';
    putBE(data, offsets.size(), 8);
    putBE(data, 0, 8);
    putBE(data, table, 8);
    return data;
}

TEST(PlistNestingTest, XmlDepthIsBounded) {
    EXPECT_TRUE(PlistNesting::isShallow(nestedXml(5)));
    EXPECT_TRUE(PlistNesting::isShallow(nestedXml(PlistNesting::maximumDepth)));
    EXPECT_FALSE(PlistNesting::isShallow(nestedXml(PlistNesting::maximumDepth + 1)));
    EXPECT_FALSE(PlistNesting::isShallow(nestedXml(200000)));
    // Closing tags inside comments and CDATA do not hide real nesting.
    std::string hidden = "<plist>";
    // Each round opens one array and closes none, which adds up to 200 levels. Counting either
    // fake closing tag would cancel the opening one.
    for (int i = 0; i < 200; ++i) hidden += "<array><!-- </array> --><string><![CDATA[</array>]]></string>";
    EXPECT_FALSE(PlistNesting::isShallow(hidden));
    // Siblings and self-closing elements add no depth.
    EXPECT_TRUE(PlistNesting::isShallow("<plist><array/><dict/><array></array></plist>"));
}

TEST(PlistNestingTest, ClosingTagsTheLibraryReadsAsTextDoNotHideNesting) {
    constexpr int depth = 200000;
    std::string closers;
    // As many closing tags as there are levels: a scanner that counted them would be far below
    // zero before the real nesting starts and would end up seeing no depth.
    for (int i = 0; i < depth; ++i) closers += "</array>";
    const std::string nested = nestedXml(depth).substr(std::string_view("<?xml version=\"1.0\"?>").size());
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE plist \"" + closers + "\">" + nested,
        "<?xml version=\"1.0\" x=\"" + closers + "\"?>" + nested,
        "<?xml version=\"1.0\"?>" + closers + nested,
        "<?xml version=\"1.0\"?><plist><dict><key a=\"" + closers + "\">k</key>" +
            nested.substr(std::string_view("<plist version=\"1.0\">").size()),
    };
    // Prints just the start, as each document is more than a megabyte long.
    for (const std::string& xml : cases) EXPECT_FALSE(PlistNesting::isShallow(xml)) << xml.substr(0, 60);
    // Single quotes are no quotes to the library: a '>' inside them ends the tag.
    EXPECT_TRUE(PlistNesting::isShallow("<plist><array><string a='>'>x</string></array></plist>"));
    EXPECT_FALSE(PlistNesting::isShallow("<plist><string a='>" + nestedXml(PlistNesting::maximumDepth + 1) +
                                         "'>x</string></plist>"));
}

TEST(PlistNestingTest, BinaryDepthCyclesAndBoundsAreChecked) {
    EXPECT_TRUE(
        PlistNesting::isShallow(test::plistBytes({{"CFBundleIdentifier", "com.example.tool"}}, true)));
    EXPECT_TRUE(PlistNesting::isShallow(chainedBinary(10)));
    EXPECT_FALSE(PlistNesting::isShallow(chainedBinary(300000)));
    // The last of the three arrays refers back to object 0, so following the references would
    // never end.
    EXPECT_FALSE(PlistNesting::isShallow(chainedBinary(3, 0)));
    const std::string good = chainedBinary(4);
    // Starts at 8 to keep the "bplist00" header whole, so the list is still taken as binary and
    // what is missing is part of its objects, table or trailer.
    for (size_t cut = 8; cut < good.size(); ++cut)
        EXPECT_FALSE(PlistNesting::isShallow(good.substr(0, cut))) << cut;
    std::string badRef = good;
    // Byte 8 is the array's marker, so byte 9 is the high byte of its reference, which changes
    // from 1 to 0x7f000001.
    badRef[9] = '\x7f'; // first array's reference far past the object count
    EXPECT_FALSE(PlistNesting::isShallow(badRef));
}

TEST(PlistNestingTest, SharedContainersCannotExpandWithoutBound) {
    // Shared scalars are how writers save space; shared arrays only multiply the copies made.
    EXPECT_TRUE(PlistNesting::isShallow(sharedBinary(0, 12)));
    // Three levels double up to 8 copies of the last array, 16 levels to 65536, so the limit has
    // to lie between the two.
    EXPECT_TRUE(PlistNesting::isShallow(sharedBinary(3)));
    EXPECT_FALSE(PlistNesting::isShallow(sharedBinary(16)));
    EXPECT_FALSE(PlistNesting::isShallow(sharedBinary(100)));
    test::TempDir dir;
    test::MachOFixture::writeAll(dir.makeDir("Shared.app/Contents") + "/Info.plist", sharedBinary(100));
    EXPECT_FALSE(AppInventory::read(dir / "Shared.app"));
}

TEST(PlistNestingTest, DeeplyNestedInfoPlistIsNoBundle) {
    test::TempDir dir;
    dir.writeFile("Deep.app/Contents/Info.plist", nestedXml(200000, "<key>CFBundleIdentifier</key>"));
    test::MachOFixture::writeAll(dir.makeDir("Binary.app/Contents") + "/Info.plist", chainedBinary(300000));
    EXPECT_FALSE(AppInventory::read(dir / "Deep.app"));
    EXPECT_FALSE(AppInventory::read(dir / "Binary.app"));
    std::string closers;
    for (int i = 0; i < 200000; ++i) closers += "</dict>";
    // The quoted closing tags in the doctype match the depth of the nesting behind them. The
    // declaration that nestedXml writes is 21 characters long and is cut off, as this text brings
    // its own.
    dir.writeFile("Hidden.app/Contents/Info.plist",
                  "<?xml version=\"1.0\"?><!DOCTYPE plist \"" + closers + "\">" +
                      nestedXml(200000, "<key>CFBundleIdentifier</key>").substr(21));
    EXPECT_FALSE(AppInventory::read(dir / "Hidden.app"));
    // Asking for the signature of such a directory still gives an answer, namely unsigned.
    EXPECT_EQ(AppInventory::signature(dir / "Deep.app").kind, SignatureInfo::Kind::unsigned_);
}

} // namespace
} // namespace pelx
