// One requested shortcut: a plain value.
#pragma once

#include <string>

// Where a shortcut goes.
enum ShortcutKind : int {
    kShortcutCommonPrograms = 2, // all users' Programs folder, inside the program group
    kShortcutPrograms = 3,       // the current user's Programs folder, inside the program group
    kShortcutCommonStartup = 4,  // all users' Startup folder
    kShortcutStartup = 5,        // the current user's Startup folder
};

struct ShortcutSpec {
    int kind = 0;
    std::string linkName; // file name inside its folder; always contains ".lnk"
    std::string group;    // program folder for kinds 2 and 3; kept but unused for 4 and 5
    std::string target;   // full path of the file the shortcut starts
};
