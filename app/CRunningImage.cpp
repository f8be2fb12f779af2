#include "app/CRunningImage.h"

#include <vector>

namespace {

constexpr DWORD kLongPathLimit = 32768;

bool FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return ::GetFileInformationByHandle(file, &info) != 0;
}

// The ANSI form of a wide path, or "" when a character has none.
std::string ToAnsi(const wchar_t* path) {
    BOOL lossy = FALSE;
    const int size =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return std::string();
    std::string ansi(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, &ansi[0], size, nullptr, &lossy);
    ansi.resize(static_cast<std::size_t>(size) - 1);
    return lossy ? std::string() : ansi;
}

} // namespace

bool CRunningImage::Open() {
    std::vector<wchar_t> path(kLongPathLimit);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), kLongPathLimit);
    if (length == 0 || length >= kLongPathLimit)
        return false;
    file_.Reset(::CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_)
        return false;
    path_ = ToAnsi(path.data());
    if (path_.empty() || path_.size() >= MAX_PATH) {
        std::vector<wchar_t> shortPath(kLongPathLimit);
        const DWORD shortLength = ::GetShortPathNameW(path.data(), shortPath.data(), kLongPathLimit);
        path_ = shortLength > 0 && shortLength < kLongPathLimit ? ToAnsi(shortPath.data())
                                                                 : std::string();
    }
    return true;
}

bool CRunningImage::IsSameFile(const char* path) const {
    if (!file_ || path == nullptr)
        return false;
    // No access asked: only the identity is read, and no sharing mode of ours stands in the way.
    UniqueFile other(::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION mine = {};
    BY_HANDLE_FILE_INFORMATION theirs = {};
    return other && FileIdentity(file_.Get(), mine) && FileIdentity(other.Get(), theirs) &&
           mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
           mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
}
