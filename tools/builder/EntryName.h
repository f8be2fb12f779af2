// Rules for the names of archive entries. The installer creates each entry below its destination
// folder under exactly the name the archive holds (Shift-JIS, folders separated by backslashes),
// so every name must be one that Windows creates unchanged and that stays inside that folder.
//
// Names here are always code page 932, whatever the code page of the machine that runs the
// builder: lead bytes are taken from the Shift-JIS ranges, not from the run-time's locale.
#pragma once

#include "text/TextHelpers.h"

#include <string>

// Why Windows could not hold this one file or folder name unchanged below the destination
// folder, or "" when it can. first is true for the name's first component, where a drive
// ("C:") is told apart from other uses of ":".
std::string CheckNameComponent(const std::string& component, bool first);

// The name with its letters folded to one case the way Windows compares file names: single-byte
// A-Z and the double-byte Latin, Greek and Cyrillic capitals of code page 932. Two entries whose
// folded names are equal would land in the same file.
std::string FoldNameCase(const std::string& name);
