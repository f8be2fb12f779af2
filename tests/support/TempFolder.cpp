#include "support/TempFolder.h"

#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

// Every name goes through the W functions with its Shift-JIS form converted, as in the
// installer, so the tests make and find the same files whatever Wine's ANSI code page.

namespace {
std::atomic<unsigned> g_counter{0};
}

TempFolder::TempFolder() {
    std::string base;
    if (!TemporaryFolderPath(base))
        return;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "qt%lu_%u_%lu", ::GetCurrentProcessId(), g_counter++,
                      ::GetTickCount());
        std::string candidate = base + name;
        if (CreateFolderAt(candidate)) {
            path_ = candidate;
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty())
        RemoveTree(path_);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadWholeFile(path, MAXDWORD, bytes);
}

bool FileExists(const std::string& path) {
    DWORD attributes = PathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = PathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Wide all through, so that a name without a Shift-JIS form (made by a test on purpose) goes too.
void RemoveTreeWide(const std::wstring& path) {
    ListFolder(path, [&](const FolderEntry& entry) {
        const std::wstring child = path + L"\\" + entry.wideName;
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTreeWide(child);
        else
            ::DeleteFileW(child.c_str());
        return true;
    });
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(path.c_str());
}

} // namespace

void RemoveTree(const std::string& path) {
    RemoveTreeWide(WideFromShiftJis(path));
}
