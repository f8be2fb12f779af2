#include "fileops/CFileOperator.h"

#include "payload/ArchiveFormat.h"
#include "payload/EntryNameRule.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "winlib/ScopeExit.h"
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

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

// Removed through a handle opened on the path itself, never through a link (PlatformPaths.h).
// The attributes the tree walks decide by are asked first, so that a link the tests mark is
// refused as a real one is; for a real one, the handle's own attributes decide.
bool CFileOperator::RemoveEntry(const std::string& path, bool folder) const {
    const DWORD attributes = EntryAttributes(path, PathAttributes(path));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return RemoveThroughHandle(path, folder);
}

bool CFileOperator::Fail(WORD code) {
    errorCode_ = code;
    return false;
}

bool CFileOperator::SetSource(const char* path) {
    if (!IsValidPath(path, kPathLimit)) {
        sourcePath_.clear();
        return Fail(kErrorBadPath);
    }
    sourcePath_ = path;
    return true;
}

bool CFileOperator::SetDestination(const char* path) {
    if (!IsValidPath(path, kPathLimit)) {
        destinationPath_.clear();
        return Fail(kErrorBadPath);
    }
    if (!CheckDrive(path)) {
        destinationPath_.clear();
        return Fail(kErrorDriveType);
    }
    destinationPath_ = path;
    return true;
}

bool CFileOperator::SetNotifyWindow(HWND window, UINT message, int parameter) {
    if ((window != nullptr) != (message != 0))
        return Fail(kErrorNotifySettings);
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

bool CFileOperator::CreatePath(const char* path, SECURITY_ATTRIBUTES* security) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorBadPath);
    if (!CheckDrive(path))
        return Fail(kErrorDriveType);
    const std::string text(path);
    std::size_t at = MbsFindChar(text, '\\');
    if (at == std::string::npos)
        return Fail(kErrorBadPath);
    // The drive root in front of the first backslash is never looked at.
    for (;;) {
        at = MbsFindChar(text, '\\', at + 1);
        if (at == std::string::npos)
            return true;
        const std::string prefix = text.substr(0, at);
        const DWORD attributes = PathAttributes(prefix);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectory(prefix.c_str(), security))
                return false;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail(kErrorPathNotFolder);
        }
    }
}

bool CFileOperator::CopyFile(const char* existingPath, const char* newPath, bool failIfExists) {
    if (!IsValidPath(existingPath, kPathLimit) || !IsValidPath(newPath, kPathLimit))
        return Fail(kErrorBadPath);
    if (!CheckDrive(newPath))
        return Fail(kErrorDriveType);
    Notify("CopyFile", newPath);
    // With failIfExists an existing file makes the copy fail and stays where it is.
    if (!failIfExists && !journal_.SetAside(newPath))
        return Fail(kErrorCopyFile);
    if (!::CopyFileW(WideFromShiftJis(existingPath).c_str(), WideFromShiftJis(newPath).c_str(),
                     failIfExists))
        return Fail(kErrorCopyFile);
    journal_.AddWrittenFile(newPath);
    return true;
}

bool CFileOperator::DeleteFile(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorBadPath);
    if (!CheckDrive(path))
        return Fail(kErrorDriveType);
    Notify("DeleteFile", path);
    if (!RemoveEntry(path, false)) {
        errorCode_ = kErrorDeleteFile;
        Notify("Error", path);
        return false;
    }
    return true;
}

bool CFileOperator::CreateDirectory(const char* path, SECURITY_ATTRIBUTES* security) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorBadPath);
    if (!CheckDrive(path))
        return Fail(kErrorDriveType);
    // A file of that name does not count as present: creating the folder then fails.
    const DWORD attributes = PathAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    Notify("CreateDirectory", path);
    if (!CreateFolderAt(path, security))
        return Fail(kErrorCreateFolder);
    journal_.AddCreatedFolder(path);
    return true;
}

bool CFileOperator::DeleteDirectory(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorBadPath);
    if (!CheckDrive(path))
        return Fail(kErrorDriveType);
    Notify("DeleteDirectory", path);
    if (!RemoveEntry(path, true)) {
        errorCode_ = kErrorRemoveFolder;
        Notify("Error", path);
        return false;
    }
    return true;
}

bool CFileOperator::CollectFiles(const char* folder, bool includeFolders) {
    if (folder == nullptr)
        return Fail(kErrorFolderMissing);
    const DWORD attributes = PathAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Fail(kErrorFolderMissing);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(kErrorNotAFolder);

    std::string base(folder);
    AddBackslash(base);
    // The listing pattern (base + "*.*") is held to MAX_PATH characters with its terminator, as
    // the A function held it (ERROR_FILENAME_EXCED_RANGE): the W function would list a folder
    // whose entries no path of the installer can name.
    const std::wstring wideBase = WideFromShiftJis(base);
    if (wideBase.size() + 3 >= MAX_PATH) {
        ClearList();
        return Fail(kErrorNotListed);
    }
    // kErrorListingBroken unless the entry limit stopped the listing.
    Error failure = kErrorListingBroken;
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
                failure = kErrorTooManyEntries;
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
    return Fail(end == ListingEnd::NotListed ? kErrorNotListed : failure);
}

bool CFileOperator::CopyTree(bool failIfExists) {
    if (sourcePath_.empty())
        return Fail(kErrorNoSource);
    if (destinationPath_.empty())
        return Fail(kErrorNoDestination);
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
        return Fail(kErrorNoSource);
    if (!CheckDrive(sourcePath_.c_str()))
        return Fail(kErrorDriveType);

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
        return Fail(kErrorNoDestination);
    if (!IsValidPath(archivePath, kPathLimit))
        return Fail(kErrorBadPath);
    UniqueFile archive(CreateFileAt(archivePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!archive)
        return Fail(kErrorOpenArchive);
    return Divide(archive);
}

// Every name is read whole and checked before anything is made for it, and every folder is made
// before the first file is written. A name table that ends early is not an archive.
bool CFileOperator::ReadEntryPaths(PayloadSource& input, std::size_t count,
                                   const std::string& base, std::vector<std::string>& paths) {
    for (std::size_t entry = 0; entry < count; ++entry) {
        std::string name;
        if (ReadArchiveName(input, name) != ArchiveRead::Complete)
            return Fail(kErrorNotAnArchive);
        // The builder's own rule: a name that Windows would create otherwise, or elsewhere, or
        // that could be taken for a set-aside file, is no entry of an archive of ours.
        if (FindEntryNameProblem(name) != NameProblem::None)
            return Fail(kErrorNotAnArchive);
        paths.push_back(base + name);
        if (!CreatePath(paths.back().c_str()))
            return false;
    }
    return true;
}

bool CFileOperator::Divide(const UniqueFile& archive) {
    if (destinationPath_.empty())
        return Fail(kErrorNoDestination);
    if (::SetFilePointer(archive.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return Fail(kErrorOpenArchive);
    FileInput input(archive.Get());
    std::size_t entryCount = 0;
    if (ReadArchiveHeader(input, entryCount) != ArchiveRead::Complete)
        return Fail(kErrorNotAnArchive);
    std::string base(destinationPath_);
    AddBackslash(base);
    // CreatePath asks for the drive type of every output path, all on the destination's drive;
    // GetDriveTypeW takes over a millisecond under Wine (a third of a typical split). Kept here.
    const std::string root = RootOf(destinationPath_);
    if (CheckDrive(root.c_str()))
        acceptedRoot_ = root;
    ScopeExit forgetRoot([this] { acceptedRoot_.clear(); });
    std::vector<std::string> outputPaths;
    if (!ReadEntryPaths(input, entryCount, base, outputPaths))
        return false;

    std::vector<char> buffer(kCopyBufferSize);
    for (const std::string& outputPath : outputPaths) {
        Notify("Divide", outputPath.c_str());
        // A link planted at or on the way to the entry would carry the write elsewhere. The
        // check and the write are not one step; the folders below the destination are the
        // run's own or the user's choice, which is as far as a check can go here.
        if (LeadsThroughLink(base, outputPath) || !journal_.SetAside(outputPath))
            return Fail(kErrorWriteEntry);
        UniqueFile output(CreateFileAt(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL));
        if (!output)
            return Fail(kErrorWriteEntry);
        // From here on the file is this split's, even if its data turns out to be cut off.
        journal_.AddWrittenFile(outputPath);
        const EntryCopy copied = CopyEntry(input, output.Get(), buffer);
        if (copied != EntryCopy::Complete)
            return Fail(copied == EntryCopy::CutOff ? kErrorArchiveCut : kErrorWriteEntry);
    }
    return true;
}

void CFileOperator::NoteStep(void* context, const char* operation, const std::string& path) {
    static_cast<CFileOperator*>(context)->Notify(operation, path.c_str());
}

bool CFileOperator::RestoreReplaced() {
    return journal_.RestoreReplaced(NoteStep, this);
}

bool CFileOperator::DiscardReplaced() {
    std::vector<std::string> ours;
    for (const CRunJournal::ReplacedFile& file : journal_.ReplacedFiles())
        ours.push_back(file.aside);
    bool discarded = journal_.DiscardReplaced(NoteStep, this);
    // The folders this run wrote into, each once: an interrupted run may have left the files it
    // had set aside there, which nothing would bring back or delete.
    std::vector<std::string> folders;
    for (const std::string& file : journal_.WrittenFiles()) {
        const std::string folder = file.substr(0, MbsFindLastChar(file, '\\'));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    std::vector<std::string> found;
    std::vector<std::string> stayed;
    for (const std::string& folder : folders)
        CRunJournal::DiscardLeftOvers(folder, ours, NoteStep, this, found, stayed);
    return discarded && stayed.empty();
}
