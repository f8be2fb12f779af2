/*
 * Lets code that holds its paths as Shift-JIS text use the wide Windows file functions: names are
 * widened just before a call, and the folder queries come back through FromQuery. The plain
 * wrappers act on a name. RemoveThroughHandle and OpenFolderAsIs instead open the object without
 * following a link, check it through that handle and go on with the same handle, so that what was
 * checked is what is acted on. Where a check of this code's own refuses an opened object or a
 * file's size, it sets the last error itself; FromQuery sets none.
 */
#include "fileops/PlatformPaths.h"

#include "text/TextHelpers.h"
#include "text/WideText.h"
// SHGetSpecialFolderPathW, and the LPITEMIDLIST that UniqueHandle.h names without declaring it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <new>

namespace {

// The Shift-JIS form of length characters that a query wrote into wide, if it has one and it
// fits MAX_PATH with its terminator, as the A query's buffer would have had to.
bool FromQuery(const wchar_t* wide, DWORD length, std::string& path) {
    std::string text;
    // The length excludes the terminator. The second limit counts bytes, and a kanji takes two:
    // 150 of them pass the first test, but make 300 bytes and are refused, MAX_PATH being 260.
    if (length == 0 || length >= MAX_PATH || !ShiftJisFromWide(wide, length, text) ||
        text.size() >= MAX_PATH)
        return false;
    // The caller's path changes only here, so a failed query leaves its old value.
    path.swap(text);
    return true;
}

} // namespace

bool TemporaryFolderPath(std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    // A value of MAX_PATH or more is the size the folder's name would need.
    return FromQuery(buffer, ::GetTempPathW(MAX_PATH, buffer), path);
}

bool SystemTemporaryFolderPath(std::string& path) {
    static const wchar_t kTemp[] = L"\\Temp\\";
    wchar_t buffer[MAX_PATH] = {};
    // Not GetWindowsDirectoryW, which may name a private folder of the user's on a terminal
    // server.
    const UINT length = ::GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    // The array has 7 elements with its terminator, so a length of 253 is the longest accepted:
    // 253 + 6 characters + terminator = 260. This check must come before the unbounded lstrcpyW.
    if (length == 0 || length + sizeof kTemp / sizeof kTemp[0] > MAX_PATH)
        return false;
    // The folder's name ends in a backslash only when it is a drive's root.
    ::lstrcpyW(buffer + length, buffer[length - 1] == L'\\' ? kTemp + 1 : kTemp);
    return FromQuery(buffer, static_cast<DWORD>(::lstrlenW(buffer)), path);
}

bool SpecialFolderPath(int csidl, std::string& path) {
    wchar_t buffer[MAX_PATH] = {};
    // FALSE means that a missing folder is not created. The call reports no length, so it is
    // measured afterwards.
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return false;
    return FromQuery(buffer, static_cast<DWORD>(::lstrlenW(buffer)), path);
}

// Resolves a relative path against the current directory, by text alone: the file need not exist.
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

// On failure this is INVALID_FILE_ATTRIBUTES, with the reason in GetLastError, which IsGone relies
// on. For a link these are the attributes of the link itself.
DWORD PathAttributes(const std::string& path) {
    return ::GetFileAttributesW(WideFromShiftJis(path).c_str());
}

bool SetPathAttributes(const std::string& path, DWORD attributes) {
    return ::SetFileAttributesW(WideFromShiftJis(path).c_str(), attributes) != 0;
}

// The caller owns the handle. Failure is INVALID_HANDLE_VALUE, not null.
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

// Sharing only reads makes the open fail while someone holds the object open for writing or
// deletion, and keeps such opens out until the handle is closed. A link is opened itself, not its
// target.
HANDLE OpenToDelete(const std::string& path) {
    // Backup semantics open a folder as well as a file.
    return ::CreateFileW(WideFromShiftJis(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Only marks the object: it disappears when its last handle is closed. The handle needs DELETE
// access, and a folder must be empty.
bool DeleteThroughHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

DWORD HandleAttributes(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    return ::GetFileInformationByHandle(handle, &information) ? information.dwFileAttributes
                                                                : INVALID_FILE_ATTRIBUTES;
}

// Tells whether the opened object really lies at path. Links in the folders above are resolved in
// the handle's name: if C:\A is a junction to D:\B, a handle opened as C:\A\x reads back as D:\B\x
// and does not match.
bool FinalPathIs(HANDLE handle, const std::string& path) {
    std::wstring final(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, &final[0],
                                                     static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= final.size())
        return false;
    // The UNC form must be tested first, because it also starts with the shorter prefix. Its
    // substr(7) keeps one backslash, so \\?\UNC\server\share becomes \server\share and, with the
    // one added, \\server\share.
    final.resize(length);
    // \\?\C:\... for a drive, \\?\UNC\server\share\... for a share.
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final = L"\\" + final.substr(7);
    else if (final.compare(0, 4, L"\\\\?\\") == 0)
        final = final.substr(4);
    // The expected path in the same form: full, with long names (GetLongPathNameW expands a
    // short name such as PROGRA~1), without a trailing backslash.
    std::wstring expected(32768, L'\0');
    DWORD expectedLength = ::GetFullPathNameW(WideFromShiftJis(path).c_str(),
                                              static_cast<DWORD>(expected.size()), &expected[0],
                                              nullptr);
    if (expectedLength == 0 || expectedLength >= expected.size())
        return false;
    expected.resize(expectedLength);
    std::wstring longForm(32768, L'\0');
    const DWORD longLength = ::GetLongPathNameW(expected.c_str(), &longForm[0],
                                                static_cast<DWORD>(longForm.size()));
    // When the long form cannot be had, the full path is compared as it stands.
    if (longLength > 0 && longLength < longForm.size())
        expected = longForm.substr(0, longLength);
    // Stopping at three characters keeps the backslash of a drive's root such as C:\.
    while (expected.size() > 3 && expected.back() == L'\\')
        expected.pop_back();
    while (final.size() > 3 && final.back() == L'\\')
        final.pop_back();
    return ::CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()), expected.c_str(),
                                  static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// Deletes a file, or an empty folder when folder is true. The deletion goes through the checked
// handle, so exchanging the name after the checks cannot redirect it.
bool RemoveThroughHandle(const std::string& path, bool folder) {
    UniqueFile handle(OpenToDelete(path));
    if (!handle)
        return false;
    const DWORD attributes = HandleAttributes(handle.Get());
    // A link, an object of the other kind and a path that leads elsewhere are all reported as
    // ERROR_ACCESS_DENIED.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder ||
        !FinalPathIs(handle.Get(), path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return DeleteThroughHandle(handle.Get());
}

// The caller owns the returned handle and keeps it open for as long as the folder must stay in
// place: without FILE_SHARE_DELETE, nobody can rename or delete it meanwhile.
HANDLE OpenFolderAsIs(const std::string& path) {
    // FILE_LIST_DIRECTORY, not just the attributes: a handle without access to the content
    // takes no part in the sharing checks, and would not keep anyone from renaming the folder.
    UniqueFile handle(::CreateFileW(WideFromShiftJis(path).c_str(),
                                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr));
    if (!handle)
        return INVALID_HANDLE_VALUE;
    const DWORD attributes = HandleAttributes(handle.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) || !FinalPathIs(handle.Get(), path)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Without Release, the destructor would close the handle being returned.
    return handle.Release();
}

void RefuseUntrustedRedirection() {
    // Looked up rather than imported, as SetDefaultDllDirectories is (CSystemLibrary): the
    // function came with Windows 8, the policy with Windows 11; older systems refuse the policy.
    using SetPolicyFunction = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    const auto setPolicy = reinterpret_cast<SetPolicyFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetProcessMitigationPolicy")));
    if (setPolicy == nullptr)
        return;
    PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy = {};
    policy.EnforceRedirectionTrust = 1;
    // The result is ignored, so the program goes on without the policy where it is refused.
    setPolicy(ProcessRedirectionTrustPolicy, &policy, sizeof policy);
}

// On false, text is empty. An allocation failure is thrown, not returned.
bool ReadWholeFile(const std::string& path, DWORD maxSize, std::string& text) {
    text.clear();
    UniqueFile file(CreateFileAt(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size))
        return false;
    // maxSize is a DWORD, so any size that passes also fits ReadFile's 32-bit count.
    if (static_cast<ULONGLONG>(size.QuadPart) > maxSize) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    // On i686 a string's limit lies below 4 GiB; beyond it the string would throw length_error,
    // which no caller expects.
    if (static_cast<ULONGLONG>(size.QuadPart) > text.max_size())
        throw std::bad_alloc();
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file skips the read: got stays 0, equals the size, and the result is true.
    if (!bytes.empty() &&
        !::ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr))
        return false;
    if (got != bytes.size()) {
        // The file was cut short since its size was taken.
        ::SetLastError(ERROR_HANDLE_EOF);
        return false;
    }
    text.swap(bytes);
    return true;
}

// CREATE_ALWAYS empties an existing file at once, so its old content is gone even when the write
// then fails.
bool WriteWholeFile(const std::string& path, const std::string& text) {
    UniqueFile file(
        CreateFileAt(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        return false;
    DWORD written = 0;
    return text.empty() || (::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()),
                                        &written, nullptr) &&
                            written == text.size());
}

ListingEnd ListFolder(const std::string& folder, FolderVisit visit, void* context) {
    return ListFolder(WideFromShiftJis(folder), visit, context);
}

// Calls visit for each entry, handing context through, until it returns false. The result tells a
// full listing from one that never began, was stopped by visit or broke off with an error.
ListingEnd ListFolder(const std::wstring& folder, FolderVisit visit, void* context) {
    std::wstring pattern = folder;
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    UniqueFind find(::FindFirstFileW(pattern.c_str(), &found));
    if (!find)
        return ListingEnd::NotListed;
    do {
        const wchar_t* name = found.cFileName;
        // Skips only "." and ".."; a name such as ".x" or "..a" is visited.
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        FolderEntry entry{name, std::string(), found.dwFileAttributes};
        // The result is not checked: an entry whose name has no Shift-JIS form is still visited,
        // with its wide name.
        ShiftJisFromWide(name, entry.name);
        if (!visit(context, entry))
            return ListingEnd::Stopped;
    } while (::FindNextFileW(find.Get(), &found));
    // FindNextFileW also returns false on an error, and only the last error tells that from the
    // end.
    return ::GetLastError() == ERROR_NO_MORE_FILES ? ListingEnd::Complete : ListingEnd::BrokenOff;
}

// Compares spelling only, ignoring case: C:\APP equals c:\app, but C:\A\..\B differs from C:\B.
// Widening comes first because the second byte of a Shift-JIS character can look like an ASCII
// letter.
bool SamePathText(const std::string& a, const std::string& b) {
    const std::wstring wideA = WideFromShiftJis(a);
    const std::wstring wideB = WideFromShiftJis(b);
    return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

std::string FullFolderPath(const std::string& path) {
    std::string result;
    // A path that cannot be made full is used as given, so there is always a result to compare.
    if (!FullPathOf(path, result))
        result = path;
    RemoveBackslash(result);
    return result;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    return SamePathText(FullFolderPath(a), FullFolderPath(b));
}

// Works on text alone, so both paths should already be in the same form, such as FullFolderPath
// gives.
bool IsSameOrBelow(const std::string& path, const std::string& base) {
    if (SamePathText(path, base))
        return true;
    const std::string prefix = JoinPath(base, std::string());
    // The strict size test demands at least one byte after the prefix.
    return path.size() > prefix.size() && SamePathText(path.substr(0, prefix.size()), prefix);
}

// A missing parent folder counts as gone too. Any other error, such as denied access, gives false,
// since the object may still exist.
bool IsGone(const std::string& path) {
    if (PathAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
