// The installer's file-system worker: copies files and folder trees, creates every missing
// folder of a path, deletes files, folders and folder trees, and splits the payload archive
// ("MCA", see ArchiveFormat.h) into the destination folder. Each operation that changes the disk
// first reports what it is about to do to a notify window.
//
// Every operation returns a success flag; a failure leaves a code in the object (GetErrorCode,
// the Error enum below) that later successes never clear; 0 means that nothing has failed yet.
//
// Paths are Shift-JIS byte strings of at most 259 bytes, MAX_PATH with its terminator, whatever
// the system's ANSI code page: every call to the system converts them (PlatformPaths.h).
#pragma once

#include "fileops/CRunJournal.h"
#include "fileops/OperationNotice.h"
#include "winlib/UniqueHandle.h"

// <windows.h> defines CopyFile, DeleteFile and CreateDirectory as macros for their "A" forms, so
// in every file that includes this header those three members are really named CopyFileA,
// DeleteFileA and CreateDirectoryA. The mapping is the same everywhere; inside the class the
// system functions are called with "::" to reach the global ones.
#include <windows.h>

#include <cstddef>

#include <string>
#include <vector>

class PayloadSource;

class CFileOperator {
public:
    // The codes a failed operation leaves. 6 and 18 are unused.
    enum Error : WORD {
        kErrorFolderMissing = 1,   // CollectFiles: the folder's attributes cannot be read
        kErrorNotAFolder = 2,      // CollectFiles: the path exists but is not a folder
        kErrorNotListed = 3,       // CollectFiles: FindFirstFileW fails
        kErrorListingBroken = 4,   // CollectFiles: the listing stops with an error other than
                                   // ERROR_NO_MORE_FILES, a listed name has no Shift-JIS form,
                                   // or the listing of a subfolder failed
        kErrorTooManyEntries = 5,  // CollectFiles: more than 255 entries after a file was added
        kErrorDriveType = 7,       // the path's drive is not of an accepted type (CheckDrive)
        kErrorNotAnArchive = 8,    // Divide: not an archive, a name table that ends early, or a
                                   // name that the entry name rule refuses (EntryNameRule.h)
        kErrorArchiveCut = 9,      // Divide: a size field or an entry's data ends early
        kErrorBadPath = 10,        // a path argument is missing or 260 bytes or longer;
                                   // CreatePath: a path without backslash
        kErrorCreateFolder = 11,   // CreateDirectory: CreateDirectoryW fails
        kErrorPathNotFolder = 12,  // CreatePath: a leading part of the path is not a folder
        kErrorNoSource = 13,       // CopyTree, DeleteTree: the source path is empty
        kErrorNoDestination = 14,  // CopyTree, Divide: the destination path is empty
        kErrorCopyFile = 15,       // CopyFile: CopyFileW fails, or the file it would replace
                                   // cannot be set aside
        kErrorOpenArchive = 16,    // Divide: the archive cannot be opened
        kErrorWriteEntry = 17,     // Divide: an output file cannot be created or written, the
                                   // file it would replace cannot be set aside, or the path to
                                   // it leads through a link (a reparse point)
        kErrorDeleteFile = 19,     // DeleteFile: DeleteFileW fails
        kErrorRemoveFolder = 20,   // DeleteDirectory: RemoveDirectoryW fails
        kErrorNotifySettings = 21, // SetNotifyWindow: exactly one of window and message is zero
    };

    CFileOperator();
    virtual ~CFileOperator();
    CFileOperator(const CFileOperator&) = delete;
    CFileOperator& operator=(const CFileOperator&) = delete;

    // ---- Settings; a setter that refuses its path leaves that path empty ----
    // The folder or file that copies and deletions start from: any drive, a CD-ROM included.
    bool SetSource(const char* path);
    // The folder that copies and archive entries go to: must pass CheckDrive.
    bool SetDestination(const char* path);
    // Window none with message 0 switches notes off; parameter travels as wParam of every note.
    bool SetNotifyWindow(HWND window, UINT message, int parameter);

    WORD GetErrorCode() const { return errorCode_; }
    const std::string& GetSourcePath() const { return sourcePath_; }
    const std::string& GetDestinationPath() const { return destinationPath_; }
    // Scratch list of the tree operations, filled by CollectFiles.
    const std::vector<std::string>& GetFileList() const { return fileList_; }

    // Sends the notify message synchronously with the address of this object's notice, whose
    // texts point at operation and path ("" for null) during the send only. Returns the send's
    // result, or 0 without sending when notes are off.
    LRESULT Notify(const char* operation, const char* path);

    // True when the drive of the path's root (up to its first backslash) is removable, fixed,
    // remote or a RAM disk. A path without a backslash has no root and fails.
    bool CheckDrive(const char* path);

    // ---- Single items ----
    // Creates every missing folder in front of the path's last backslash; the text after it
    // (normally a file name) is never created, so a folder path must end in a backslash. Each
    // folder it creates gets security (CFolderSecurity); null gives the system's default, which
    // inherits from the parent.
    bool CreatePath(const char* path, SECURITY_ATTRIBUTES* security = nullptr);
    bool CopyFile(const char* existingPath, const char* newPath, bool failIfExists);
    // DeleteFile and DeleteDirectory remove through a handle opened on the path itself: a link
    // (a reparse point) there, or a path that leads elsewhere by the time it is opened (a folder
    // on the way swapped for a junction), fails and stays.
    bool DeleteFile(const char* path);
    // One folder level; an existing folder succeeds at once without a note. security as for
    // CreatePath.
    bool CreateDirectory(const char* path, SECURITY_ATTRIBUTES* security = nullptr);
    bool DeleteDirectory(const char* path);

    // ---- Trees ----
    // Appends the files below folder (and with includeFolders the folders too, each before its
    // contents) to the file list, in the order the system lists them. Fails, emptying the list,
    // once the list holds more than 255 entries. A link to a folder (a junction or a symbolic
    // link, both reparse points) is listed as a folder but never entered: what it points at is
    // not below folder.
    bool CollectFiles(const char* folder, bool includeFolders);
    void ClearList() { fileList_.clear(); }
    // Copies every file below the source folder to the same place below the destination folder.
    // Folders without files are not recreated.
    bool CopyTree(bool failIfExists);
    // Removes everything below the source folder and leaves the folder itself. Without
    // stopOnError it goes on past failures and returns false with the code of the last one.
    // A link is never entered, and never removed either (DeleteFile and DeleteDirectory refuse
    // it), so the folder that holds it stays.
    bool DeleteTree(bool stopOnError);

    // ---- Archive ----
    // Splits the archive at archivePath into files below the destination folder: creates every
    // folder that the entry names need first, then writes each entry after a "Divide" note.
    // An entry whose path below the destination leads through a link fails with 17 before it
    // writes. Nothing written is removed on failure; the journal says what was.
    bool Divide(const char* archivePath);
    // The same for an archive open for reading, read through that handle from its start: the
    // installer splits the decoded payload through the handle it was written with, so no other
    // process can exchange the file in between. Codes as above; 16 when the handle is no file.
    bool Divide(const UniqueFile& archive);

    // True when path, or a folder on the way to it below base (which ends in a backslash), is a
    // link (a reparse point). base itself is not looked at.
    bool LeadsThroughLink(const std::string& base, const std::string& path) const;

    // ---- Journal of what this object made and replaced on the disk ----
    // Every folder that CreateDirectory created (also on behalf of CreatePath, CopyTree and
    // Divide), in the order of creation, so a folder always stands after its parent; and every
    // file that CopyFile or Divide wrote (a file written twice stands twice), in the order
    // written. A folder that already existed, or a copy that failed, is not entered. A file that
    // CopyFile or Divide would replace is first set aside in the journal. The install engine
    // enters the files it writes itself, and reads the journal to undo a failed run inside
    // folders that were there before the run without touching their earlier content.
    CRunJournal& Journal() { return journal_; }
    // A failed run: puts back the files it replaced, a "RestoreFile" note each (CRunJournal).
    bool RestoreReplaced();
    // A successful run: deletes the files it replaced ("DeleteOldFile"), and the set-aside files
    // that an interrupted earlier run left in the folders this run wrote into; one that cannot be
    // deleted now goes at the next start of Windows ("DeleteOldFileAtRestart").
    bool DiscardReplaced();
    const std::vector<std::string>& GetCreatedFolders() const { return journal_.CreatedFolders(); }
    const std::vector<std::string>& GetWrittenFiles() const { return journal_.WrittenFiles(); }
    void ClearJournal() { journal_.Clear(); }

protected:
    // The attributes the tree walks and the split decide by, as the system gave them for path.
    // Wine cannot make a reparse point, so tests override this to make one appear.
    virtual DWORD EntryAttributes(const std::string& path, DWORD attributes) const;

private:
    bool Fail(WORD code);
    // Divide's first half: reads the archive's count names, checks each and creates the folders
    // it needs below base; paths receives their output paths.
    bool ReadEntryPaths(PayloadSource& input, std::size_t count, const std::string& base,
                        std::vector<std::string>& paths);
    bool RemoveEntry(const std::string& path, bool folder) const;
    static void NoteStep(void* context, const char* operation, const std::string& path);

    std::string sourcePath_;
    std::string destinationPath_;
    std::vector<std::string> fileList_;
    WORD errorCode_ = 0;
    HWND notifyWindow_ = nullptr;
    UINT notifyMessage_ = 0;
    int notifyParameter_ = 0;
    OperationNotice notice_ = {nullptr, nullptr};
    // During Divide: the destination's drive root, already accepted by CheckDrive.
    std::string acceptedRoot_;
    CRunJournal journal_;
};
