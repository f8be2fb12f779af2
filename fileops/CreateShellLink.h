// Writes a shell shortcut (.lnk) through the shell's link object.
#pragma once

#include <string>

// Writes the shortcut file linkPath (its full path, ".lnk" included) pointing at targetPath,
// with an empty description and nothing else set, replacing an existing file. True only when the
// file was saved. Both texts are Shift-JIS, whatever the ANSI code page; linkPath may take at most
// 259 wide characters, and its folder must exist. COM is initialised for the call and left as it
// was found, so the thread may already be in a single-threaded apartment (not a multithreaded one).
bool CreateShellLink(const char* targetPath, const char* linkPath);

// The target of the shortcut file linkPath, as its item id list names it (the form the shell
// resolves), in Shift-JIS. False when the file is no readable shortcut or the target has no
// Shift-JIS form. COM as for CreateShellLink.
bool ReadShellLinkTarget(const char* linkPath, std::string& target);
