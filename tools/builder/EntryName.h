// The builder's side of the names of archive entries: the rule for each name is the installer's
// own (payload/EntryNameRule.h); what the builder adds is the comparison of names as Windows
// compares them, for two entries that would land in the same file.
//
// Names here are always code page 932, whatever the code page of the machine that runs the
// builder: lead bytes are taken from the Shift-JIS ranges, not from the run-time's locale.
#pragma once

#include "payload/EntryNameRule.h"
#include "text/TextHelpers.h"

#include <string>

// Why Windows could not hold this one file or folder name unchanged below the destination
// folder, in words, or "" when it can (FindNameProblem of the installer's own rule).
std::string CheckNameComponent(const std::string& component, bool first);

// The name with its letters folded to one case the way Windows compares file names: single-byte
// A-Z and the double-byte Latin, Greek and Cyrillic capitals of code page 932. Two entries whose
// folded names are equal would land in the same file.
std::string FoldNameCase(const std::string& name);
