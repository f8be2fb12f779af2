/*
 * Opens the process's own executable and keeps the handle, against which other paths are later
 * compared by file identity. Until Open has succeeded, IsSameFile answers false and the path stays
 * empty. The Shift-JIS path is worked out after the handle is held, so it can be empty while the
 * file is open.
 */
#include "app/CRunningImage.h"

#include "text/WideText.h"

#include <vector>

namespace {

constexpr DWORD kLongPathLimit = 32768;

bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileInformationByHandle(file, &info) != 0;
}

// The Shift-JIS form of a wide path, or "" when a character has none.
std::string ToShiftJis(const wchar_t* path) {
    std::string text;
    ShiftJisFromWide(path, text);
    return text;
}

} // namespace

bool CRunningImage::Open() {
    std::vector<wchar_t> path(kLongPathLimit);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), kLongPathLimit);
    // A length equal to the buffer size means a truncated path, refused like a failure.
    if (length == 0 || length >= kLongPathLimit)
        return false;
    file_.Reset(::CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_)
        return false;
    path_ = ToShiftJis(path.data());
    // MAX_PATH (260) counts the terminator: 259 bytes still fit, 260 bytes call for the short
    // form.
    if (path_.empty() || path_.size() >= MAX_PATH) {
        std::vector<wchar_t> shortPath(kLongPathLimit);
        const DWORD shortLength = ::GetShortPathNameW(path.data(), shortPath.data(), kLongPathLimit);
        path_ = shortLength > 0 && shortLength < kLongPathLimit ? ToShiftJis(shortPath.data())
                                                                 : std::string();
    }
    // True even when path_ is empty: the file is held, and IsSameFile needs only the handle.
    return true;
}

bool CRunningImage::IsSameFile(const char* path) const {
    if (!file_ || path == nullptr)
        return false;
    // No access asked: only the identity is read, and no sharing mode of ours stands in the way.
    UniqueFile other(::CreateFileW(WideFromShiftJis(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION mine = {};
    BY_HANDLE_FILE_INFORMATION theirs = {};
    // A file index is unique only within its volume, so the serial number must match too.
    return other && FileIdentity(file_.Get(), mine) && FileIdentity(other.Get(), theirs) &&
           mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
           mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
}
