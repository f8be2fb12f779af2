#include "fileops/PlatformPaths.h"

#include "fileops/WideText.h"

// SHGetSpecialFolderPathW.
#include <shlobj.h>

namespace {

// The Shift-JIS form of length characters that a query wrote into wide, if it has one and it
// fits MAX_PATH with its terminator, as the A query's buffer would have had to.
bool FromQuery(const wchar_t* wide, DWORD length, std::string& path) {
    std::string text;
    if (length == 0 || length >= MAX_PATH || !ShiftJisFromWide(wide, length, text) ||
        text.size() >= MAX_PATH)
        return false;
    path.swap(text);
    return true;
}

} // namespace

bool TemporaryFolderPath(std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    // A value of MAX_PATH or more is the size the folder's name would need.
    return FromQuery(buffer, ::GetTempPathW(MAX_PATH, buffer), path);
}

bool SpecialFolderPath(int csidl, std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return false;
    return FromQuery(buffer, static_cast<DWORD>(::lstrlenW(buffer)), path);
}

bool FullPathOf(const std::string& path, std::string& full) {
    wchar_t buffer[MAX_PATH] = {};
    return FromQuery(buffer,
                     ::GetFullPathNameW(WideFromShiftJis(path).c_str(), MAX_PATH, buffer, nullptr),
                     full);
}

bool ModuleFilePath(HMODULE module, std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    // A name cut to fit the buffer comes back as MAX_PATH characters.
    return FromQuery(buffer, ::GetModuleFileNameW(module, buffer, MAX_PATH), path);
}

bool SystemFolderPath(std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    return FromQuery(buffer, ::GetSystemDirectoryW(buffer, MAX_PATH), path);
}

bool WindowsFolderPath(std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    return FromQuery(buffer, ::GetWindowsDirectoryW(buffer, MAX_PATH), path);
}

DWORD PathAttributes(const std::string& path) {
    return ::GetFileAttributesW(WideFromShiftJis(path).c_str());
}

bool SetPathAttributes(const std::string& path, DWORD attributes) {
    return ::SetFileAttributesW(WideFromShiftJis(path).c_str(), attributes) != 0;
}

HANDLE CreateFileAt(const std::string& path, DWORD access, DWORD share,
                    SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags) {
    return ::CreateFileW(WideFromShiftJis(path).c_str(), access, share, security, disposition,
                         flags, nullptr);
}

bool DeleteFileAt(const std::string& path) {
    return ::DeleteFileW(WideFromShiftJis(path).c_str()) != 0;
}

bool CreateFolderAt(const std::string& path, SECURITY_ATTRIBUTES* security) {
    return ::CreateDirectoryW(WideFromShiftJis(path).c_str(), security) != 0;
}

bool RemoveFolderAt(const std::string& path) {
    return ::RemoveDirectoryW(WideFromShiftJis(path).c_str()) != 0;
}

bool MoveFileAt(const std::string& from, const std::string& to, DWORD flags) {
    return ::MoveFileExW(WideFromShiftJis(from).c_str(), WideFromShiftJis(to).c_str(), flags) != 0;
}

bool SamePathText(const std::string& a, const std::string& b) {
    const std::wstring wideA = WideFromShiftJis(a);
    const std::wstring wideB = WideFromShiftJis(b);
    return ::CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, wideA.c_str(),
                            static_cast<int>(wideA.size()), wideB.c_str(),
                            static_cast<int>(wideB.size())) == CSTR_EQUAL;
}
