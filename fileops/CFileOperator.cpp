#include "fileops/CFileOperator.h"

#include "payload/ArchiveFormat.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/ScopeExit.h"
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// MAX_PATH: a path of at most 259 bytes and its terminator.
constexpr std::size_t kPathLimit = 260;
constexpr std::size_t kMaxListEntries = 255;
// The archive entries are copied through one buffer of this size. Measured under Wine with
// bench/divide-benchmark.sh, 64 KiB and 256 KiB split as fast as CopyFileA copies the same files,
// while 1 MiB took about twice as long, presumably because the buffer no longer stays in the
// processor's cache between the read and the write.
constexpr DWORD kCopyBufferSize = 64 << 10;

// Reads until size bytes have come or the file ends; returns how many came.
DWORD ReadFully(HANDLE file, void* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!::ReadFile(file, static_cast<char*>(buffer) + total, size - total, &got, nullptr) ||
            got == 0)
            break;
        total += got;
    }
    return total;
}

bool WriteFully(HANDLE file, const void* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
        DWORD written = 0;
        if (!::WriteFile(file, static_cast<const char*>(buffer) + total, size - total, &written,
                         nullptr) ||
            written == 0)
            return false;
        total += written;
    }
    return true;
}

// The text up to and including the first backslash (C:\ for C:\Program Files\x), or "" when
// there is none.
std::string RootOf(const std::string& path) {
    const std::size_t backslash = MbsFindChar(path, '\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

// The archive as an input for its reader: the file's bytes from its current position, read
// straight through, so that an entry's content can follow from the same handle.
class FileInput : public PayloadSource {
public:
    explicit FileInput(HANDLE file) : file_(file) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr))
            return 0;
        return got;
    }
    HANDLE Handle() const { return file_; }

private:
    HANDLE file_;
};

enum class EntryCopy { Complete, CutOff, WriteFailed };

// Copies the next entry (its size field and content) from the archive to output. A cut-off
// entry keeps exactly the bytes that were there. A failed write (a full disk) would otherwise
// leave a short file behind a successful split.
EntryCopy CopyEntry(FileInput& archive, HANDLE output, std::vector<char>& buffer) {
    std::uint32_t remaining = 0;
    if (ReadArchiveEntrySize(archive, remaining) != ArchiveRead::Complete)
        return EntryCopy::CutOff;
    while (remaining > 0) {
        const DWORD asked = std::min<std::uint32_t>(remaining, kCopyBufferSize);
        const DWORD got = ReadFully(archive.Handle(), buffer.data(), asked);
        if (got > 0 && !WriteFully(output, buffer.data(), got))
            return EntryCopy::WriteFailed;
        if (got < asked)
            return EntryCopy::CutOff;
        remaining -= got;
    }
    return EntryCopy::Complete;
}

// True for a name with a component that could lead out of the destination folder. Besides "..",
// a component of dots alone can become ".." once the system strips its trailing dot (Wine's
// GetFullPathNameW makes C:\d\...\x into C:\d\..\x), and Windows strips trailing spaces too; so
// every component of dots and spaces with at least two dots is refused. "/" separates folders as
// "\" does. None of these bytes can be the trail byte of a double-byte character.
bool LeavesFolder(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(MbsFindChar(name, '\\', start), MbsFindChar(name, '/', start));
        if (end == std::string::npos)
            end = name.size();
        const std::string component = name.substr(start, end - start);
        const bool onlyDotsAndSpaces = component.find_first_not_of(". ") == std::string::npos;
        if (onlyDotsAndSpaces && std::count(component.begin(), component.end(), '.') >= 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

CFileOperator::CFileOperator() = default;

CFileOperator::~CFileOperator() = default;

DWORD CFileOperator::EntryAttributes(const std::string&, DWORD attributes) const {
    return attributes;
}

// True when path, or a folder on the way to it below base (which ends in a backslash), is a
// reparse point. The destination itself is the user's choice and is not looked at.
bool CFileOperator::LeadsThroughLink(const std::string& base, const std::string& path) const {
    std::size_t at = base.size() - 1;
    for (;;) {
        at = MbsFindChar(path, '\\', at + 1);
        const std::string part = at == std::string::npos ? path : path.substr(0, at);
        const DWORD attributes = EntryAttributes(part, PathAttributes(part));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        if (at == std::string::npos)
            return false;
    }
}

bool CFileOperator::Fail(WORD code) {
    errorCode_ = code;
    return false;
}

bool CFileOperator::SetSource(const char* path) {
    if (!IsValidPath(path, kPathLimit)) {
        sourcePath_.clear();
        return Fail(10);
    }
    sourcePath_ = path;
    return true;
}

bool CFileOperator::SetDestination(const char* path) {
    if (!IsValidPath(path, kPathLimit)) {
        destinationPath_.clear();
        return Fail(10);
    }
    if (!CheckDrive(path)) {
        destinationPath_.clear();
        return Fail(7);
    }
    destinationPath_ = path;
    return true;
}

bool CFileOperator::SetNotifyWindow(HWND window, UINT message, int parameter) {
    if ((window != nullptr) != (message != 0))
        return Fail(21);
    notifyWindow_ = window;
    notifyMessage_ = message;
    notifyParameter_ = parameter;
    return true;
}

LRESULT CFileOperator::Notify(const char* operation, const char* path) {
    if (notifyWindow_ == nullptr)
        return 0;
    notice_.operation = operation != nullptr ? operation : "";
    notice_.path = path != nullptr ? path : "";
    const LRESULT result =
        ::SendMessageA(notifyWindow_, notifyMessage_, static_cast<WPARAM>(notifyParameter_),
                       reinterpret_cast<LPARAM>(&notice_));
    // The texts belong to the caller and die with it; leave nothing dangling behind.
    notice_ = {nullptr, nullptr};
    return result;
}

bool CFileOperator::CheckDrive(const char* path) {
    if (path == nullptr)
        return false;
    const std::string root = RootOf(path);
    if (root.empty())
        return false;
    if (root == acceptedRoot_)
        return true;
    switch (::GetDriveTypeW(WideFromShiftJis(root).c_str())) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
        return true;
    default:
        return false;
    }
}

bool CFileOperator::CreatePath(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(10);
    if (!CheckDrive(path))
        return Fail(7);
    const std::string text(path);
    std::size_t at = MbsFindChar(text, '\\');
    if (at == std::string::npos)
        return Fail(10);
    // The drive root in front of the first backslash is never looked at.
    for (;;) {
        at = MbsFindChar(text, '\\', at + 1);
        if (at == std::string::npos)
            return true;
        const std::string prefix = text.substr(0, at);
        const DWORD attributes = PathAttributes(prefix);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectory(prefix.c_str()))
                return false;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail(12);
        }
    }
}

bool CFileOperator::CopyFile(const char* existingPath, const char* newPath, bool failIfExists) {
    if (!IsValidPath(existingPath, kPathLimit) || !IsValidPath(newPath, kPathLimit))
        return Fail(10);
    if (!CheckDrive(newPath))
        return Fail(7);
    Notify("CopyFile", newPath);
    // With failIfExists an existing file makes the copy fail and stays where it is.
    if (!failIfExists && !journal_.SetAside(newPath))
        return Fail(15);
    if (!::CopyFileW(WideFromShiftJis(existingPath).c_str(), WideFromShiftJis(newPath).c_str(),
                     failIfExists))
        return Fail(15);
    journal_.AddWrittenFile(newPath);
    return true;
}

bool CFileOperator::DeleteFile(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(10);
    if (!CheckDrive(path))
        return Fail(7);
    Notify("DeleteFile", path);
    if (!DeleteFileAt(path)) {
        errorCode_ = 19;
        Notify("Error", path);
        return false;
    }
    return true;
}

bool CFileOperator::CreateDirectory(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(10);
    if (!CheckDrive(path))
        return Fail(7);
    // A file of that name does not count as present: creating the folder then fails.
    const DWORD attributes = PathAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    Notify("CreateDirectory", path);
    if (!CreateFolderAt(path))
        return Fail(11);
    journal_.AddCreatedFolder(path);
    return true;
}

bool CFileOperator::DeleteDirectory(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(10);
    if (!CheckDrive(path))
        return Fail(7);
    Notify("DeleteDirectory", path);
    if (!RemoveFolderAt(path)) {
        errorCode_ = 20;
        Notify("Error", path);
        return false;
    }
    return true;
}

bool CFileOperator::CollectFiles(const char* folder, bool includeFolders) {
    if (folder == nullptr)
        return Fail(1);
    const DWORD attributes = PathAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Fail(1);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(2);

    std::string base(folder);
    AddBackslash(base);
    // The listing pattern (base + "*.*") is held to MAX_PATH characters with its terminator, as
    // the A function held it (ERROR_FILENAME_EXCED_RANGE): the W function would list a folder
    // whose entries no path of the installer can name.
    const std::wstring wideBase = WideFromShiftJis(base);
    if (wideBase.size() + 3 >= MAX_PATH) {
        ClearList();
        return Fail(3);
    }
    // 4 unless the entry limit stopped the listing.
    WORD failure = 4;
    const ListingEnd end = ListFolder(wideBase, [&](const FolderEntry& entry) {
        // A name that Shift-JIS cannot hold could be neither listed nor reached again by the
        // installer's own names: the listing fails rather than name another file.
        if (entry.name.empty())
            return false;
        const std::string path = base + entry.name;
        const DWORD entryAttributes = EntryAttributes(path, entry.attributes);
        if (!(entryAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            fileList_.push_back(path);
            if (fileList_.size() > kMaxListEntries) {
                failure = 5;
                return false;
            }
            return true;
        }
        if (includeFolders)
            fileList_.push_back(path);
        // RemoveDirectoryW on a link removes the link; what it points at is someone else's.
        if (entryAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
        return CollectFiles(path.c_str(), includeFolders);
    });
    if (end == ListingEnd::Complete)
        return true;
    ClearList();
    return Fail(end == ListingEnd::NotListed ? 3 : failure);
}

bool CFileOperator::CopyTree(bool failIfExists) {
    if (sourcePath_.empty())
        return Fail(13);
    if (destinationPath_.empty())
        return Fail(14);
    ClearList();
    if (!CollectFiles(sourcePath_.c_str(), false))
        return false;

    std::string sourceBase(sourcePath_);
    AddBackslash(sourceBase);
    std::string destinationBase(destinationPath_);
    AddBackslash(destinationBase);
    for (const std::string& entry : fileList_) {
        // Every entry starts with the source base; only that leading part is exchanged (a
        // relative base such as "src\" may well occur again further on).
        const std::string target = destinationBase + entry.substr(sourceBase.size());
        if (!CreatePath(target.c_str()) || !CopyFile(entry.c_str(), target.c_str(), failIfExists))
            return false;
    }
    return true;
}

bool CFileOperator::DeleteTree(bool stopOnError) {
    if (sourcePath_.empty())
        return Fail(13);
    if (!CheckDrive(sourcePath_.c_str()))
        return Fail(7);

    bool failed = false;
    ClearList();
    if (!CollectFiles(sourcePath_.c_str(), false))
        return false;
    for (const std::string& entry : fileList_) {
        if (!DeleteFile(entry.c_str())) {
            if (stopOnError)
                return false;
            failed = true;
        }
    }

    // The list is in pre-order, so walking it backwards removes every folder after its
    // contents. Files that could not be deleted are listed too and fail here as folders.
    ClearList();
    if (!CollectFiles(sourcePath_.c_str(), true))
        return false;
    for (auto entry = fileList_.rbegin(); entry != fileList_.rend(); ++entry) {
        if (!DeleteDirectory(entry->c_str())) {
            if (stopOnError)
                return false;
            failed = true;
        }
    }
    return !failed;
}

bool CFileOperator::Divide(const char* archivePath) {
    if (destinationPath_.empty())
        return Fail(14);
    if (!IsValidPath(archivePath, kPathLimit))
        return Fail(10);
    UniqueFile archive(CreateFileAt(archivePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!archive)
        return Fail(16);
    return Divide(archive);
}

bool CFileOperator::Divide(const UniqueFile& archive) {
    if (destinationPath_.empty())
        return Fail(14);
    if (::SetFilePointer(archive.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return Fail(16);
    FileInput input(archive.Get());
    std::size_t entryCount = 0;
    if (ReadArchiveHeader(input, entryCount) != ArchiveRead::Complete)
        return Fail(8);
    std::string base(destinationPath_);
    AddBackslash(base);
    // CreatePath asks for the drive type of every output path, all on the destination's drive;
    // GetDriveTypeW takes over a millisecond under Wine (a third of a typical split). Kept here.
    const std::string root = RootOf(destinationPath_);
    if (CheckDrive(root.c_str()))
        acceptedRoot_ = root;
    ScopeExit forgetRoot([this] { acceptedRoot_.clear(); });
    // Every name is read whole and checked before anything is made for it, and every folder is
    // made before the first file is written. A name table that ends early is not an archive.
    std::vector<std::string> outputPaths;
    for (std::size_t entry = 0; entry < entryCount; ++entry) {
        std::string name;
        if (ReadArchiveName(input, name) != ArchiveRead::Complete || LeavesFolder(name))
            return Fail(8);
        outputPaths.push_back(base + name);
        if (!CreatePath(outputPaths.back().c_str()))
            return false;
    }

    std::vector<char> buffer(kCopyBufferSize);
    for (const std::string& outputPath : outputPaths) {
        Notify("Divide", outputPath.c_str());
        // A link planted at or on the way to the entry would carry the write elsewhere. The
        // check and the write are not one step; the folders below the destination are the
        // run's own or the user's choice, which is as far as a check can go here.
        if (LeadsThroughLink(base, outputPath) || !journal_.SetAside(outputPath))
            return Fail(17);
        UniqueFile output(CreateFileAt(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL));
        if (!output)
            return Fail(17);
        // From here on the file is this split's, even if its data turns out to be cut off.
        journal_.AddWrittenFile(outputPath);
        const EntryCopy copied = CopyEntry(input, output.Get(), buffer);
        if (copied != EntryCopy::Complete)
            return Fail(copied == EntryCopy::CutOff ? 9 : 17);
    }
    return true;
}
