// The file-system calls of the installer and Purgo with Shift-JIS names.
//
// Each one converts with WideText.h and calls the W function, so a name means the same file
// whatever the system's ANSI code page. The queries that return a path fail, as their A forms
// fail for a buffer too small, when the path has no Shift-JIS form or its Shift-JIS form does
// not fit MAX_PATH with its terminator: such a path is never cut short or "?"-replaced.
#pragma once

#include <windows.h>

#include <string>

// ---- Queries that return a path ----
// The temporary folder, ending in a backslash (GetTempPathW).
bool TemporaryFolderPath(std::string& path);
// The system's temporary folder, %SystemRoot%\Temp with a backslash at its end, from
// GetSystemWindowsDirectoryW: never from the environment, whose variables (TEMP, and windir or
// SystemRoot too) the user's own HKCU\Environment sets for an elevated process as well.
bool SystemTemporaryFolderPath(std::string& path);
// A shell folder by its CSIDL number, without a trailing backslash (SHGetSpecialFolderPathW,
// nothing created).
bool SpecialFolderPath(int csidl, std::string& path);
// The system's full form of path: "." and ".." resolved, relative to the current folder
// (GetFullPathNameW).
bool FullPathOf(const std::string& path, std::string& full);
// The file of a loaded module; null for this program (GetModuleFileNameW).
bool ModuleFilePath(HMODULE module, std::string& path);
// The system folder, System32 (GetSystemDirectoryW).
bool SystemFolderPath(std::string& path);
// The Windows folder (GetWindowsDirectoryW).
bool WindowsFolderPath(std::string& path);

// ---- Names passed in ----
DWORD PathAttributes(const std::string& path);
bool SetPathAttributes(const std::string& path, DWORD attributes);
// CreateFileW; INVALID_HANDLE_VALUE on failure, the caller owns the handle.
HANDLE CreateFileAt(const std::string& path, DWORD access, DWORD share,
                    SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags);
bool DeleteFileAt(const std::string& path);
bool CreateFolderAt(const std::string& path, SECURITY_ATTRIBUTES* security = nullptr);
bool RemoveFolderAt(const std::string& path);
// MoveFileExW; flags 0 never replaces an existing file.
bool MoveFileAt(const std::string& from, const std::string& to, DWORD flags);
// Opens the file or folder at path itself (a link is opened, not followed) for deleting it,
// sharing reading only: while the handle is open nothing else can write, rename or delete it.
// INVALID_HANDLE_VALUE on failure; the caller owns the handle.
HANDLE OpenToDelete(const std::string& path);
// Marks what handle names for deletion; it goes when the last handle to it closes. A folder
// must be empty.
bool DeleteThroughHandle(HANDLE handle);
// The attributes of what handle names; INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD HandleAttributes(HANDLE handle);
// True when what handle names is path: the system's final path of the opened file (every link
// on the way resolved, the names as the disk holds them) is path's full and long form, letter
// case aside. A folder on the way that was swapped for a junction after path was checked makes
// it false.
bool FinalPathIs(HANDLE handle, const std::string& path);
// Removes the file (folder false) or empty folder (folder true) at path through a handle
// (OpenToDelete), never through a link: refused when path is of the other kind, is itself a link
// (a reparse point), or leads elsewhere (FinalPathIs).
bool RemoveThroughHandle(const std::string& path, bool folder);
// Opens the folder at path for writing into it by name: refused (INVALID_HANDLE_VALUE, with
// ERROR_ACCESS_DENIED) when it is no folder, is itself a link (a reparse point: a junction swapped
// in by whoever may write to its parent) or leads elsewhere (FinalPathIs). The handle shares no
// deletion, so while it is open the folder cannot be renamed or replaced. The caller owns it.
HANDLE OpenFolderAsIs(const std::string& path);

// ---- The process ----
// Turns on the system's redirection trust mitigation where Windows has it (Windows 11 and the
// later updates of 10): a junction that a non-administrator made is then not followed by this
// process. Elsewhere (and under Wine) nothing changes, and the checks above still hold.
void RefuseUntrustedRedirection();

// ---- Whole small files ----
// The bytes of the file at path, read at once. False, with text empty and GetLastError saying
// why, when the file cannot be opened or read or holds more than maxSize bytes
// (ERROR_FILE_TOO_LARGE). Throws std::bad_alloc when the bytes do not fit in memory.
bool ReadWholeFile(const std::string& path, DWORD maxSize, std::string& text);
// Replaces the file at path, or creates it, with text as its only content.
bool WriteWholeFile(const std::string& path, const std::string& text);

// ---- Folder listings ----
// One entry of a folder being listed.
struct FolderEntry {
    const wchar_t* wideName; // the name as the system holds it
    std::string name;        // its Shift-JIS form; "" when it has none
    DWORD attributes;        // the entry's own: a link shows as a reparse point
};
// Called with its context for each entry; false stops the listing.
using FolderVisit = bool (*)(void* context, const FolderEntry& entry);
enum class ListingEnd {
    Complete,  // every entry was visited
    Stopped,   // visit returned false
    NotListed, // the folder cannot be listed (FindFirstFileW failed; GetLastError says why)
    BrokenOff, // the listing stopped with an error before its end
};
// Visits each entry of folder but "." and "..", in the system's order. The wide form lists a
// folder whose own name has no Shift-JIS form.
ListingEnd ListFolder(const std::string& folder, FolderVisit visit, void* context);
ListingEnd ListFolder(const std::wstring& folder, FolderVisit visit, void* context);
// The same with a lambda as the visit. A plain function and a context rather than std::function:
// the installer's image carries neither its type information nor its exception.
template <typename Folder, typename Visit>
ListingEnd ListFolder(const Folder& folder, Visit visit) {
    const FolderVisit call = [](void* context, const FolderEntry& entry) {
        return (*static_cast<Visit*>(context))(entry);
    };
    return ListFolder(folder, call, &visit);
}

// The same file name, ignoring letter case as the file system does: an ordinal comparison of the
// UTF-16 forms after upper-casing (CompareStringOrdinal), never a linguistic one, which would
// take names for equal that the file system holds apart.
bool SamePathText(const std::string& a, const std::string& b);
// The same folder: the system's full forms of both ("." and ".." resolved, relative to the
// current folder), without a trailing backslash, compared as SamePathText does. A path the system
// cannot resolve is compared as it is.
bool IsSameFolder(const std::string& a, const std::string& b);
// The system's full form of a folder path without a trailing backslash (a root keeps its own);
// the path itself when the system cannot resolve it.
std::string FullFolderPath(const std::string& path);
// path is base itself or lies below it, ignoring letter case (SamePathText). The compared prefix
// ends at a real backslash of path, so on a character boundary.
bool IsSameOrBelow(const std::string& path, const std::string& base);
// Already gone: the path, or a folder on the way to it, does not exist.
bool IsGone(const std::string& path);
