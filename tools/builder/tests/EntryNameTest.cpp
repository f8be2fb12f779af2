// The rules for archive entry names, over Shift-JIS bytes.
#include "EntryName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ComponentCase {
    const char* component;
    bool first;
    const char* reason; // "" when the name is fine
};

// Names Windows would not create unchanged, or that leave the destination folder, are refused
// with a reason; ordinary and Japanese names pass.
TEST(EntryName, ComponentsAreCheckedAsWindowsCreatesThem) {
    const ComponentCase cases[] = {
        {"Quendo.exe", true, ""},
        {"sub", false, ""},
        {"a.b.c", false, ""},
        {".hidden", false, ""},
        {"\x83\x5C\x83\x74\x83\x67.txt", true, ""}, // ソフト.txt: trail byte 5C is no backslash
        {"\x83\x7C.txt", true, ""},                 // ポ.txt: trail byte 7C is no '|'
        {"\xB1\xB2.txt", true, ""},                 // half-width katakana are single bytes
        {"CONSOLE.txt", true, ""},                  // only the exact device names are devices
        {"COM10", true, ""},
        {"LPT0", true, ""},
        {"", true, "it is an absolute name"},
        {"", false, "it has an empty folder name"},
        {"..", false, "it has a '..' component"},
        {"..", true, "it has a '..' component"},
        {".", false, "it has a '.' component"},
        {"C:", true, "it names a drive"},
        {"c:x.txt", true, "it names a drive"},
        {"c:x.txt", false, "it contains the character ':'"},
        {"a:b.txt", true, "it names a drive"}, // drive A:, relative to its current folder
        {"ab:c.txt", true, "it contains the character ':'"},
        {"a\\b.txt", true, "it contains the character '\\'"},
        {"a/b.txt", true, "it contains the character '/'"},
        {"a?.txt", true, "it contains the character '?'"},
        {"a*.txt", true, "it contains the character '*'"},
        {"a|b", true, "it contains the character '|'"},
        {"a\"b", true, "it contains the character '\"'"},
        {"<a>", true, "it contains the character '<'"},
        {"a\tb", true, "it contains the control character 0x09"},
        {"name.", true, "a component ends in a dot"},
        {"sub.", false, "a component ends in a dot"},
        {"name ", true, "a component ends in a space"},
        {"CON", true, "it is a reserved device name"},
        {"con.txt", true, "it is a reserved device name"},
        {"Nul.tar.gz", true, "it is a reserved device name"},
        {"aux", false, "it is a reserved device name"},
        {"PRN .log", true, "it is a reserved device name"},
        {"COM1", true, "it is a reserved device name"},
        {"com9.txt", true, "it is a reserved device name"},
        {"LPT1", true, "it is a reserved device name"},
        {"lpt9.dat", true, "it is a reserved device name"},
        {"CONOUT$", true, "it is a reserved device name"},
        {"\x83", true, "it ends inside a double-byte character"},
    };
    for (const ComponentCase& c : cases)
        EXPECT_EQ(CheckNameComponent(c.component, c.first), c.reason)
            << "component \"" << c.component << "\"";
}

// Names that Windows would take for the same file fold to the same text; others stay apart,
// and a trail byte that looks like a capital letter is left alone.
TEST(EntryName, CaseFoldingMatchesWindowsNameComparison) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Readme.TXT", "readme.txt", true},     // single-byte letters
        {"\x82\x60.txt", "\x82\x81.txt", true}, // Ａ and ａ
        {"\x82\x79", "\x82\x9A", true},         // Ｚ and ｚ
        {"\x83\x9F", "\x83\xBF", true},         // Α and α
        {"\x84\x40", "\x84\x70", true},         // А and а
        {"\x84\x4E", "\x84\x7E", true},         // Н and н
        {"\x84\x4F", "\x84\x80", true},         // О and о: the small letters skip 84 7F
        {"\x84\x60", "\x84\x91", true},         // Я and я
        {"\x83\x41", "\x83\x61", false},        // ア and ヂ: trail bytes 41/61 are no letters
        {"a.txt", "b.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldNameCase(c.a) == FoldNameCase(c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
