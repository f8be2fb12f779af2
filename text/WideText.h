// Where the installer's texts meet the platform.
//
// Inside, every text is a byte string in Shift-JIS (code page 932), whatever the system's ANSI
// code page is: the Japanese texts, the notes, the log, the uninstall record. The A functions
// would read those bytes in the ANSI code page (1252 on a Western system, 65001 where Windows
// uses UTF-8 for "language for non-Unicode programs"), so every text that crosses into or out of
// the platform is converted here between code page 932 and UTF-16 and handed to a W function.
// Under code page 932 the W functions see exactly what the A functions made of the same bytes.
#pragma once

#include <windows.h>

#include <string>

// The Shift-JIS text as UTF-16 (bytes that form no Shift-JIS character become the code page's
// default character, as the A functions would make them).
std::wstring WideFromShiftJis(const char* text);
std::wstring WideFromShiftJis(const std::string& text);

// The UTF-16 text in Shift-JIS. False, with text left empty, when a character has no Shift-JIS
// form: such a name is refused, never replaced by "?" or a look-alike.
bool ShiftJisFromWide(const wchar_t* wide, std::string& text);
bool ShiftJisFromWide(const std::wstring& wide, std::string& text);

// The same for the first length characters (no terminating zero needed).
bool ShiftJisFromWide(const wchar_t* wide, std::size_t length, std::string& text);

// True when every character of the UTF-16 text has a Shift-JIS form.
bool HasShiftJisForm(const std::wstring& wide);
