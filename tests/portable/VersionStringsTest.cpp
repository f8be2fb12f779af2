// The texts of a version resource as the installer reads them from the installed program: the
// first string table's keys and values, and nothing from a resource that is damaged anywhere
// on the way to them.
#include "payload/VersionStrings.h"

#include "support/VersionResourceBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using version_bytes::Binary;
using version_bytes::Block;
using version_bytes::Bytes;
using version_bytes::Node;
using version_bytes::Resource;
using version_bytes::Text;

std::vector<VersionString> Read(const std::string& bytes, bool expected = true) {
    std::vector<VersionString> strings{{"left", L"over"}};
    EXPECT_EQ(ReadVersionStrings(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size(), strings),
              expected);
    return strings;
}

const std::vector<Block> kTexts = {
    Text("CompanyName", u"Quendo Project"),
    Text("ProductName", u"\u30AF\u30A8\u30F3\u30C9"), // クエンド
    Text("ProductVersion", u"1.2.0.0"),
    Text("Comments", u""),
};

TEST(VersionStrings, ReadsTheFirstStringTableInOrder) {
    // Wherever VarFileInfo stands, the texts of the first table come out with their keys, in
    // their order; an empty text is read as empty.
    for (bool varFirst : {false, true}) {
        const std::vector<VersionString> strings = Read(Resource(kTexts, varFirst));
        ASSERT_EQ(strings.size(), 4u);
        EXPECT_EQ(strings[0].key, "CompanyName");
        EXPECT_EQ(strings[0].value, L"Quendo Project");
        EXPECT_EQ(strings[1].value, std::wstring({0x30AF, 0x30A8, 0x30F3, 0x30C9}));
        EXPECT_EQ(strings[2].key, "ProductVersion");
        EXPECT_EQ(strings[3].key, "Comments");
        EXPECT_EQ(strings[3].value, L"");
    }
    // A second table (another language) is not read.
    Block root = Binary("VS_VERSION_INFO", std::string(52, '\0'));
    root.children = {Node("StringFileInfo", {Node("040904b0", {Text("ProductName", u"First")}),
                                             Node("041104b0", {Text("ProductName", u"Second")})})};
    const std::vector<VersionString> first = Read(Bytes(root));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].value, L"First");
}

TEST(VersionStrings, ValueEndsAtItsFirstNulAndWithinItsLength) {
    // A value is read up to its first NUL; a binary value of an odd length gives its whole
    // units only.
    Block withNul = Text("ProductName", u"Que");
    withNul.value.replace(2, 2, std::string(2, '\0')); // "Q\0e"
    Block odd = Binary("ProductVersion", std::string("1\0" "2\0" "3", 5));
    const std::vector<VersionString> strings = Read(Resource({withNul, odd}));
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].value, L"Q");
    EXPECT_EQ(strings[1].value, L"12");
}

TEST(VersionStrings, EveryCutOfAResourceIsRefused) {
    // The root's length names every byte, so a resource cut anywhere is refused, and so is one
    // whose length names more bytes than there are.
    const std::string bytes = Resource(kTexts);
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_TRUE(Read(bytes.substr(0, size), false).empty()) << size;
    std::string longer = bytes;
    longer[0] = static_cast<char>(bytes.size() + 4);
    longer[1] = static_cast<char>((bytes.size() + 4) >> 8);
    EXPECT_TRUE(Read(longer, false).empty());
}

TEST(VersionStrings, DamagedBlocksGiveNoTexts) {
    // Each fault, wherever in the tree, leaves no texts at all, not those read before it.
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string good = Resource(kTexts);
    const std::size_t table = good.find(std::string("0\0" "4\0" "1\0" "1\0", 8)) - 6;
    const std::size_t last = good.rfind(std::string("C\0o\0m\0m\0", 8)) - 6;
    auto with = [&good](std::size_t at, std::string bytes) {
        std::string changed = good;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    const Case cases[] = {
        {"another root key", with(6, std::string("W", 1))},
        {"no StringFileInfo",
         Bytes(Node("VS_VERSION_INFO", {Node("VarFileInfo", {Binary("Translation", "abcd")})}, 0))},
        {"StringFileInfo without a table", Bytes(Node("VS_VERSION_INFO", {Node("StringFileInfo", {})}))},
        {"table longer than StringFileInfo", with(table, std::string("\xFF\x0F", 2))},
        {"last text longer than its table", with(last, std::string("\xFF\x00", 2))},
        {"last text shorter than its header", with(last, std::string("\x04\x00", 2))},
        {"last text's value beyond its block", with(last + 2, std::string("\x40\x00", 2))},
        {"last text's key without a terminator", with(last, std::string("\x0A\x00", 2))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Read(c.bytes, false).empty()) << c.what;
}

} // namespace
