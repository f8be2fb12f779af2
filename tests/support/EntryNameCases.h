// Entry names by the one rule that the builder refuses them by and the installer's split refuses
// them by (payload/EntryNameRule.h): the builder's tests and the split's tests both go through
// this table, so the two cannot drift apart. Names are as the archive holds them, with
// backslashes between folders; all of them can be files on a Linux disk as well (the builder's
// tests make them there, '/' for '\').
#pragma once

struct EntryNameCase {
    const char* name;
    bool refused;
};

inline constexpr EntryNameCase kEntryNameCases[] = {
    {"Quendo.exe", false},
    {"docs\\Help.txt", false},
    {"QS1.tmp", false},
    {"~QS.tmp", false},          // no number: not a set-aside name
    {"~QS123456789.tmp", false}, // nine digits: the journal never makes one
    {"~QS1G.tmp", false},        // not hexadecimal
    {"NUL", true},
    {"nul.txt", true},
    {"sub\\COM1.txt", true},
    {"sub\\Lpt9", true},
    {"Help.txt:hidden", true},   // an alternate data stream of Help.txt
    {"..\\outside.txt", true},
    {"sub\\..\\..\\outside.txt", true},
    {"sub\\.\\x.txt", true},
    {"name.", true},
    {"sub \\x.txt", true},
    {"sub\\...", true},
    {"a?.txt", true},
    {"~QS1.tmp", true},          // the name a replaced file waits under
    {"sub\\~qs1f.TMP", true},
};
