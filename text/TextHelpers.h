// Byte-string helpers shared by every subsystem.
//
// All texts of the installer are byte strings in Shift-JIS (code page 932), whatever the system's
// ANSI code page: they are converted only where they meet the platform (WideText.h). Every
// search here walks the text character by character, so the trail byte of a double-byte
// character is never taken for a single-byte character: in Shift-JIS "ソ" is 83 5C, and its 5C
// is not a backslash. Platform-free: the lead bytes are code page 932's everywhere.
#pragma once

#include <cstddef>
#include <string>

// The longest path, in bytes with its terminator: MAX_PATH. A path holds at most 259 bytes.
constexpr std::size_t kPathLimit = 260;

// True when text is present and a zero byte lies among its first limit bytes, that is when it
// is at most limit - 1 bytes long. An empty text passes; a limit of 0 fails everything.
bool IsValidPath(const char* text, std::size_t limit);

// Replaces every occurrence of search in text, scanning from the start with the multibyte-aware
// substring search and resuming right after each inserted replacement, so inserted text is never
// matched again. An absent or empty search text, or an absent replacement, changes nothing.
void ReplaceAll(std::string& text, const char* search, const char* replacement);

// True when c starts a double-byte character.
bool IsLeadByte(unsigned char c);

// Multibyte-aware searches. Each returns the offset of the match or std::string::npos. The
// character searches look for a single-byte character; the substring search only matches at
// character boundaries of the searched text.
std::size_t MbsFindChar(const std::string& text, char c, std::size_t from = 0);
std::size_t MbsFindLastChar(const std::string& text, char c);
std::size_t MbsFindText(const std::string& text, const std::string& sought, std::size_t from = 0);

// Lower-cases the single-byte letters A-Z; double-byte characters are left as they are.
std::string MbsLower(const std::string& text);

// Compares without regard to letter case: a single-byte letter matches its other case, and a
// full-width Latin letter matches its other case. Returns <0, 0 or >0 like strcmp.
int MbsCompareNoCase(const std::string& a, const std::string& b);

// Appends a backslash unless the text is empty or already ends in a real backslash (a trail
// byte 0x5C does not count), as PathAddBackslashA does.
void AddBackslash(std::string& text);

// True for a root: C:\, a lone backslash, or a UNC root (\\server or \\server\share, with at most
// one further backslash at its end).
bool IsRoot(const std::string& text);

// folder, a backslash unless folder already ends in one (AddBackslash), and name.
std::string JoinPath(const std::string& folder, const std::string& name);

// Removes one trailing real backslash, except from a root such as C:\ or a lone backslash, as
// PathRemoveBackslashA does.
void RemoveBackslash(std::string& text);
