// The rule for the names of archive entries, the one the builder refuses names by and the one the
// installer's split refuses them by. The installer creates each entry below its destination
// folder under exactly the name the archive holds (Shift-JIS, folders separated by backslashes),
// so every name must be one that Windows creates unchanged, as that one file, inside that folder.
//
// Names are code page 932 whatever the machine's code page: lead bytes are the Shift-JIS ranges.
// Platform-free.
#pragma once

#include <string>

// Why Windows could not hold a file or folder name unchanged below the destination folder.
enum class NameProblem {
    None,
    Absolute,          // the first component is empty: "\x"
    EmptyFolder,       // another one is: "a\\b"
    DotComponent,      // "." or ".."
    Drive,             // the first component names a drive: "C:", "c:x.txt"
    CutCharacter,      // it ends inside a double-byte character
    ForbiddenByte,     // a control character or one of < > : " / \ | ? *
    TrailingDot,       // Windows drops it when it creates the file
    TrailingSpace,     // the same
    DeviceName,        // CON, NUL, COM1... with or without an extension
    SetAsideName,      // ~QS<n>.tmp, the name a replaced file waits under
};

// The problem of one component of a name, NameProblem::None when Windows creates it unchanged.
// first is true for the name's first component, where a drive ("C:") is told apart from other
// uses of ":". For ForbiddenByte, offending receives the byte when it is not null.
NameProblem FindNameProblem(const std::string& component, bool first,
                               unsigned char* offending = nullptr);

// The first problem of a whole entry name, component by component (separated by real
// backslashes).
NameProblem FindEntryNameProblem(const std::string& name);

// While a run replaces a file, it keeps the earlier one beside it under a name of this form:
// "~QS", the number in hexadecimal (1 to 8 digits) and ".tmp". No entry may have such a name,
// so that a file set aside is never taken for one the payload carries, and a set-aside file
// left behind by an interrupted run is recognised as one.
std::string SetAsideName(unsigned number);
bool IsSetAsideName(const std::string& component);
