#include "engine/CInstallEngine.h"

#include "record/CUninstallEntry.h"
#include "engine/CVersionResource.h"
#include "engine/EngineErrorText.h"
#include "engine/InstallNotify.h"
#include "fileops/CImagePayloadDigest.h"
#include "fileops/CPayloadDecoder.h"
#include "fileops/CPrivateTempFolder.h"
#include "record/CUninstallList.h"
#include "fileops/CreateShellLink.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "text/TextHelpers.h"
#include "params/CParamFile.h"
// The CSIDL numbers.
#include <shlobj.h>

#include <cstring>
#include <new>

namespace {

// MAX_PATH: a path of at most 259 bytes and its terminator.
constexpr std::size_t kPathLimit = 260;

// Engine error codes; their texts are in EngineErrorText.
enum : WORD {
    kErrorInternal = 1,
    kErrorParameter = 2,
    kErrorNoProgramGroup = 3,
    kErrorNoInstallType = 4,
    kErrorNoSource = 5,
    kErrorNoDestination = 6,
    kErrorMemory = 7,
    kErrorDecode = 8,
    kErrorSplit = 9,
    kErrorCopy = 10,
    kErrorShortcut = 11,
    kErrorRemoveFolder = 12,
    kErrorRemoveFile = 13,
    kErrorRecord = 14,
};

// File operator codes that a rollback tells apart.
constexpr WORD kOperatorFileNotDeleted = 19;
constexpr WORD kOperatorFolderNotRemoved = 20;

// Install types: 2 copies a file or folder, 3 splits an archive, 4 decodes the payload of an
// installer file and splits that.
constexpr int kTypeCopy = 2;
constexpr int kTypePayload = 4;

bool IsProgramGroupKind(int kind) {
    return kind == kShortcutCommonPrograms || kind == kShortcutPrograms;
}

int SpecialFolderOf(int kind) {
    switch (kind) {
    case kShortcutCommonPrograms:
        return CSIDL_COMMON_PROGRAMS;
    case kShortcutPrograms:
        return CSIDL_PROGRAMS;
    case kShortcutCommonStartup:
        return CSIDL_COMMON_STARTUP;
    default:
        return CSIDL_STARTUP;
    }
}

// True when path lies inside the folder whose path with its backslash is base. Every path the
// run journals or records is built from the same destination and special-folder strings, so a
// byte comparison is exact; the prefix ends in a real backslash, so it ends on a character
// boundary.
bool IsBelow(const std::string& path, const std::string& base) {
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The system's full form of a folder path ("." and ".." resolved) without a trailing backslash;
// the path itself when the system cannot resolve it.
std::string FullFolderPath(const std::string& path) {
    std::string result;
    if (!FullPathOf(path, result))
        result = path;
    RemoveBackslash(result);
    return result;
}

// path is base itself or lies below it, ignoring letter case. The compared prefix ends at a real
// backslash of path, so it ends on a character boundary.
bool IsSameOrBelow(const std::string& path, const std::string& base) {
    if (SamePathText(path, base))
        return true;
    std::string prefix(base);
    AddBackslash(prefix);
    return path.size() > prefix.size() && SamePathText(path.substr(0, prefix.size()), prefix);
}

// Already gone: the path or a folder on the way to it does not exist.
bool IsGone(const std::string& path) {
    if (PathAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The longest error text is 52 bytes in Shift-JIS; with this much room reserved up front,
// producing a text never allocates, not even while a run fails for lack of memory.
constexpr std::size_t kMessageRoom = 64;

} // namespace

CInstallEngine::CInstallEngine() {
    messageText_.reserve(kMessageRoom);
}

CInstallEngine::~CInstallEngine() = default;

bool CInstallEngine::Fail(WORD code) {
    errorCode_ = code;
    return false;
}

// ---- Settings ----

bool CInstallEngine::SetProgramGroup(const char* group) {
    if (!IsValidPath(group, kPathLimit))
        return Fail(kErrorParameter);
    try {
        const std::string name(group);
        // The group is one folder level below Programs.
        if (MbsFindChar(name, '\\') != std::string::npos)
            return Fail(kErrorParameter);
        programGroup_ = name;
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory);
    }
    return true;
}

bool CInstallEngine::SetInstallType(int type) {
    if (type < kTypeCopy || type > kTypePayload)
        return Fail(kErrorParameter);
    installType_ = type;
    return true;
}

bool CInstallEngine::SetSourcePath(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorParameter);
    try {
        sourcePath_ = path;
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory);
    }
    return true;
}

bool CInstallEngine::SetDestinationPath(const char* path) {
    if (!IsValidPath(path, kPathLimit))
        return Fail(kErrorParameter);
    try {
        std::string folder(path);
        // Kept without a trailing backslash; a drive root keeps its own.
        RemoveBackslash(folder);
        destinationPath_ = std::move(folder);
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory);
    }
    return true;
}

bool CInstallEngine::AddShortcut(int kind, const char* group, const char* linkName,
                                 const char* target) {
    if (kind < kShortcutCommonPrograms || kind > kShortcutStartup)
        return Fail(kErrorParameter);
    if (!IsValidPath(group, kPathLimit) || !IsValidPath(linkName, kPathLimit) ||
        !IsValidPath(target, kPathLimit))
        return Fail(kErrorParameter);
    try {
        ShortcutSpec shortcut;
        shortcut.kind = kind;
        shortcut.group = group;
        shortcut.linkName = linkName;
        // Any ".lnk" counts, in any letter case and anywhere in the name (Notes.lnk.txt).
        if (MbsFindText(MbsLower(shortcut.linkName), ".lnk") == std::string::npos)
            shortcut.linkName += ".lnk";
        // A drive letter and colon make a target absolute. ':' cannot be the trail byte of a
        // double-byte character, so the second byte is the second character whenever it is ':'.
        if (std::strlen(target) >= 2 && target[1] == ':') {
            shortcut.target = target;
        } else {
            if (destinationPath_.empty())
                return Fail(kErrorParameter);
            shortcut.target = destinationPath_;
            AddBackslash(shortcut.target);
            shortcut.target += target;
            // The joined target must fit MAX_PATH like every path given to the engine: a
            // shortcut to a cut-off path would open the wrong file or none.
            if (shortcut.target.size() >= kPathLimit)
                return Fail(kErrorParameter);
        }
        shortcuts_.push_back(std::move(shortcut));
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory);
    }
    return true;
}

bool CInstallEngine::SetNotifyWindow(HWND window, UINT message) {
    if (!fileOperator_.SetNotifyWindow(window, message, static_cast<int>(kNotifyOperation)))
        return Fail(kErrorParameter);
    notifyWindow_ = window;
    notifyMessage_ = message;
    return true;
}

bool CInstallEngine::SetUninstallEntry(const char* name, const char* application,
                                       const char* uninstaller) {
    if (!IsValidPath(name, kPathLimit) || !IsValidPath(application, kPathLimit) ||
        !IsValidPath(uninstaller, kPathLimit) || *name == '\0' ||
        MbsFindChar(name, '\\') != std::string::npos)
        return Fail(kErrorParameter);
    try {
        entryName_ = name;
        entryApplication_ = application;
        entryUninstaller_ = uninstaller;
    } catch (const std::bad_alloc&) {
        return Fail(kErrorMemory);
    }
    return true;
}

// ---- Texts and closing messages ----

const char* CInstallEngine::GetErrorMessage() {
    // Any other value, in practice 0 (nothing failed yet), leaves the text as it was.
    if (const char* text = EngineErrorText(errorCode_))
        messageText_.assign(text);
    return messageText_.c_str();
}

void CInstallEngine::NotifyError() {
    if (notifyWindow_ == nullptr)
        return;
    const char* text = GetErrorMessage();
    ::SendMessageA(notifyWindow_, notifyMessage_, kNotifyFailed, reinterpret_cast<LPARAM>(text));
}

void CInstallEngine::NotifyDone() {
    if (notifyWindow_ == nullptr)
        return;
    ::SendMessageA(notifyWindow_, notifyMessage_, kNotifyCompleted, 0);
}

// ---- The run ----

bool CInstallEngine::Install() {
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        // Lack of memory is the one thing that throws here (every platform call reports by its
        // result); it must not leave the engine toward the worker's thread procedure.
        try {
            Rollback();
        } catch (const std::bad_alloc&) {
        }
        // What failed is the memory, whatever a removal reported.
        errorCode_ = kErrorMemory;
        NotifyError();
        return false;
    }
}

bool CInstallEngine::Run() {
    WORD missing = 0;
    if (programGroup_.empty())
        missing = kErrorNoProgramGroup;
    else if (installType_ < kTypeCopy || installType_ > kTypePayload)
        missing = kErrorNoInstallType;
    else if (sourcePath_.empty())
        missing = kErrorNoSource;
    else if (destinationPath_.empty())
        missing = kErrorNoDestination;
    if (missing != 0) {
        errorCode_ = missing;
        NotifyError();
        return false;
    }

    // The journal tells this run's work from what was on the disk before it.
    fileOperator_.ClearJournal();
    if (!ExtractPayload() || !CreateShortcuts()) {
        // A removal that fails during the rollback replaces the step's code.
        Rollback();
        NotifyError();
        return false;
    }
    if (!WriteUninstallRecord() || !RegisterUninstallEntry() || !WriteUninstallList()) {
        Rollback();
        errorCode_ = kErrorRecord;
        NotifyError();
        return false;
    }
    // The earlier installation's files are no longer needed. One that cannot be deleted is
    // left beside the new files under its aside name; the installation itself is complete.
    fileOperator_.Journal().DiscardReplaced();
    NotifyDone();
    return true;
}

bool CInstallEngine::ExtractPayload() {
    if (installType_ == kTypeCopy)
        return CopySource();

    // The temporary file and its folder go on every way out, success included; they are never
    // recorded. The decoded archive is written and split through one handle that no one else
    // may open meanwhile: it is never reopened by name.
    CPrivateTempFolder temporaryFolder;
    UniqueFile archive;
    if (installType_ == kTypePayload) {
        std::string temporaryFile;
        if (!temporaryFolder.Create() || !temporaryFolder.MakeFile("Tmp", temporaryFile, archive))
            return Fail(kErrorDecode);
        // A decoder on the stack: making it cannot fail, so there is no such case to handle.
        // The payload must be the one whose digest the installer's own signed image holds.
        CPayloadDecoder decoder;
        CImagePayloadDigest image;
        if (image.Read())
            decoder.RequireDigest(image.GetDigest());
        if (!decoder.Decode(sourcePath_.c_str(), archive))
            return Fail(kErrorDecode);
    }
    if (!fileOperator_.SetDestination(destinationPath_.c_str()))
        return Fail(kErrorInternal);
    // Recorded before the split, so that a split failing partway is undone like any other
    // failure: it may have written and replaced files already.
    installedItems_.push_back(destinationPath_);
    const bool divided =
        archive ? fileOperator_.Divide(archive) : fileOperator_.Divide(sourcePath_.c_str());
    if (!divided)
        return Fail(kErrorSplit);
    return true;
}

// Install type 2. The recorded item is the destination, a backslash and the source's last path
// component, and the copy goes exactly there: a file source becomes that file, a folder source's
// tree goes into that folder. So the record names what the copy made.
bool CInstallEngine::CopySource() {
    std::string source(sourcePath_);
    RemoveBackslash(source);
    const std::size_t lastBackslash = MbsFindLastChar(source, '\\');
    const std::string name =
        lastBackslash == std::string::npos ? source : source.substr(lastBackslash + 1);
    std::string item(destinationPath_);
    AddBackslash(item);
    item += name;
    // A drive root has no name to copy it under; a path the file operator could not take is
    // refused here rather than cut off.
    if (name.empty() || item.size() >= kPathLimit)
        return Fail(kErrorInternal);

    // A source whose attributes cannot be read is taken as a folder: listing it then fails.
    const DWORD attributes = PathAttributes(sourcePath_);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!fileOperator_.SetSource(sourcePath_.c_str()) ||
            !fileOperator_.SetDestination(item.c_str()))
            return Fail(kErrorInternal);
        // CopyTree copies files only; the folder itself is made as well, so that a source
        // without files still gives the folder that the record names.
        if (!fileOperator_.CopyTree(false) || !fileOperator_.CreatePath((item + "\\").c_str()))
            return Fail(kErrorCopy);
    } else {
        // Copying a file makes no folder, so the destination is made first when it is missing.
        if (!fileOperator_.CreatePath(item.c_str()) ||
            !fileOperator_.CopyFile(sourcePath_.c_str(), item.c_str(), false))
            return Fail(kErrorCopy);
    }
    installedItems_.push_back(item);
    return true;
}

bool CInstallEngine::CreateShortcuts() {
    for (const ShortcutSpec& shortcut : shortcuts_) {
        std::string folder;
        if (!SpecialFolderPath(SpecialFolderOf(shortcut.kind), folder))
            return Fail(kErrorShortcut);
        // The group folder (program menu only) and the shortcut file. Both are checked before
        // anything is made: a path that does not fit MAX_PATH fails the step, never cut off.
        std::string group;
        std::string path(folder);
        if (IsProgramGroupKind(shortcut.kind)) {
            AddBackslash(path);
            path += shortcut.group;
            group = path;
        }
        AddBackslash(path);
        path += shortcut.linkName;
        if (group.size() >= kPathLimit || path.size() >= kPathLimit)
            return Fail(kErrorShortcut);

        // Its result is not looked at: a group that cannot be made fails the link below.
        if (!group.empty())
            fileOperator_.CreateDirectory(group.c_str());
        fileOperator_.Notify("CreateShortCut", path.c_str());
        if (!fileOperator_.Journal().SetAside(path) ||
            !CreateShellLink(shortcut.target.c_str(), path.c_str()))
            return Fail(kErrorShortcut);
        fileOperator_.Journal().AddWrittenFile(path);
        // A group folder is recorded once for each shortcut placed in it.
        installedItems_.push_back(IsProgramGroupKind(shortcut.kind) ? group : path);
    }
    return true;
}

bool CInstallEngine::WriteUninstallRecord() {
    std::string path(destinationPath_);
    AddBackslash(path);
    path += "UinstInf.ini";
    // The store would fall back to a file beside the installer for a path it cannot hold; the
    // record belongs in the destination or nowhere.
    if (path.size() >= kPathLimit)
        return false;
    // A record left by an earlier installation is set aside like every file the run replaces:
    // the new one lists this run's items only, and a failure brings the old one back.
    CRunJournal& journal = fileOperator_.Journal();
    if (!journal.SetAside(path))
        return false;
    if (PathAttributes(path) == INVALID_FILE_ATTRIBUTES)
        journal.AddWrittenFile(path);
    CParamFile record(path.c_str());
    record.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260);
    return record.SetStrParamValue("Installed", "FileOrFolder", installedItems_) &&
           record.SaveParam();
}

// The Apps & features entry, for all users when any shortcut is (the run is elevated then). Its
// name, version and publisher come from the installed application's version resource.
bool CInstallEngine::RegisterUninstallEntry() {
    if (entryName_.empty())
        return true;
    bool allUsers = false;
    for (const ShortcutSpec& shortcut : shortcuts_)
        allUsers |= shortcut.kind == kShortcutCommonPrograms ||
                    shortcut.kind == kShortcutCommonStartup;
    std::string base(destinationPath_);
    AddBackslash(base);
    const std::string application = base + entryApplication_;
    const std::string uninstaller = "\"" + base + entryUninstaller_ + "\"";

    CVersionResource version;
    version.Read(application);
    CUninstallEntry::Values values;
    values.displayName = version.Get("ProductName");
    if (values.displayName.empty())
        values.displayName = entryName_;
    values.displayVersion = version.Get("ProductVersion");
    values.publisher = version.Get("CompanyName");
    values.displayIcon = application;
    values.installLocation = destinationPath_;
    values.uninstallString = uninstaller;
    values.quietUninstallString = uninstaller + " /S";
    // What the run wrote, in KB rounded up.
    unsigned long long bytes = 0;
    for (const std::string& file : fileOperator_.GetWrittenFiles()) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExW(WideFromShiftJis(file).c_str(), GetFileExInfoStandard, &data))
            bytes += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                     data.nFileSizeLow;
    }
    values.estimatedSizeKb = static_cast<DWORD>((bytes + 1023) / 1024);

    entryRoot_ = CUninstallEntry::RootName(allUsers);
    bool createdNew = false;
    const bool registered = CUninstallEntry::Register(entryRoot_, entryName_, values, createdNew);
    entryCreatedNew_ = createdNew;
    if (!registered)
        entryRoot_.clear();
    return registered;
}

// True for a path inside what the record names: the destination, a program group, a start-up
// shortcut. The uninstaller accepts nothing else either.
bool CInstallEngine::InInstalledPlace(const std::string& path) const {
    for (const std::string& item : installedItems_) {
        if (IsSameOrBelow(path, item))
            return true;
    }
    return false;
}

// Beside the record, the list of what the installation made. An earlier list there (the same
// application installed before) is carried over for what still exists, so that the folders an
// earlier run made, which this run found present, are still removed on uninstallation.
bool CInstallEngine::WriteUninstallList() {
    std::string path(destinationPath_);
    AddBackslash(path);
    path += CUninstallList::FileName();
    if (path.size() >= kPathLimit)
        return false;
    CUninstallList list;
    CUninstallList earlier;
    if (earlier.Read(path)) {
        for (const CUninstallList::Entry& entry : earlier.Entries()) {
            if (InInstalledPlace(entry.path) && !IsGone(entry.path))
                list.Add(entry.kind, entry.path);
        }
    }
    // Place by place in the order the run made them (the destination, then each group or
    // start-up shortcut), its folders before its files: removed backwards, the shortcuts go
    // before the group, the group before the application's files, and every folder after what
    // is in it.
    for (const std::string& item : installedItems_) {
        for (const std::string& folder : fileOperator_.GetCreatedFolders()) {
            if (IsSameOrBelow(folder, item))
                list.AddFolder(folder);
        }
        for (const std::string& file : fileOperator_.GetWrittenFiles()) {
            if (IsSameOrBelow(file, item))
                list.AddFile(file);
        }
        if (item == installedItems_.front())
            list.AddFile(path);
    }
    if (!entryRoot_.empty())
        list.SetRegistryEntry(entryRoot_, entryName_);

    CRunJournal& journal = fileOperator_.Journal();
    if (!journal.SetAside(path))
        return false;
    journal.AddWrittenFile(path);
    return list.Write(path);
}

// ---- Rollback ----

void CInstallEngine::Rollback() {
    // An entry that an earlier installation had made stays: it is that installation's.
    if (entryCreatedNew_ && !CUninstallEntry::Remove(entryRoot_, entryName_))
        errorCode_ = kErrorInternal;
    entryCreatedNew_ = false;
    for (const std::string& item : installedItems_)
        RemoveItem(item);
    // A folder the run created that no recorded item covers (a program group whose first
    // shortcut failed) goes as well, when nothing else has come into it meanwhile.
    const std::vector<std::string>& folders = fileOperator_.GetCreatedFolders();
    for (auto created = folders.rbegin(); created != folders.rend(); ++created) {
        if (!IsGone(*created) && !fileOperator_.DeleteDirectory(created->c_str()))
            errorCode_ = kErrorRemoveFolder;
    }
    // The files this run wrote at their places are gone now; the ones they replaced come back.
    if (!fileOperator_.Journal().RestoreReplaced())
        errorCode_ = kErrorInternal;
}

bool CInstallEngine::RemoveItem(const std::string& path) {
    const DWORD attributes = PathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Absent is removed already: a group folder recorded twice passes at its second entry.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return true;
        return Fail(kErrorInternal);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!fileOperator_.DeleteFile(path.c_str()))
            return Fail(kErrorRemoveFile);
        return true;
    }
    // A folder that was there before the run (the user may have picked a folder holding their
    // own files, or an existing program group) keeps everything the run did not put there.
    const std::string* created = CreatedByRun(path);
    if (created == nullptr)
        return RemoveRunContent(path);

    // The folder as the run created it, not as the destination was typed (C:\A\Q\.).
    if (!fileOperator_.SetSource(created->c_str()))
        return Fail(kErrorInternal);
    if (!fileOperator_.DeleteTree(false)) {
        switch (fileOperator_.GetErrorCode()) {
        case kOperatorFileNotDeleted:
            errorCode_ = kErrorRemoveFile;
            break;
        case kOperatorFolderNotRemoved:
            errorCode_ = kErrorRemoveFolder;
            break;
        default:
            errorCode_ = kErrorInternal;
            break;
        }
    }
    if (!fileOperator_.DeleteDirectory(created->c_str()))
        return Fail(kErrorRemoveFolder);
    return true;
}

// Inside a folder that was there before the run: the files this run wrote, then the folders it
// created, the deepest first. Entries already gone (an item recorded twice) pass.
bool CInstallEngine::RemoveRunContent(const std::string& folder) {
    std::string base(folder);
    AddBackslash(base);
    bool removed = true;
    for (const std::string& file : fileOperator_.GetWrittenFiles()) {
        if (!IsBelow(file, base) || IsGone(file))
            continue;
        if (!fileOperator_.DeleteFile(file.c_str()))
            removed = Fail(kErrorRemoveFile);
    }
    // Folders stand in the order of creation, each after its parent: backwards, every folder
    // comes before the one that holds it.
    const std::vector<std::string>& folders = fileOperator_.GetCreatedFolders();
    for (auto created = folders.rbegin(); created != folders.rend(); ++created) {
        if (!IsBelow(*created, base) || IsGone(*created))
            continue;
        if (!fileOperator_.DeleteDirectory(created->c_str()))
            removed = Fail(kErrorRemoveFolder);
    }
    return removed;
}

// The journal's entry for folder when the run created it. The destination may have been typed
// with a trailing "\" or "\." that the created folder's entry lacks, so both are compared in the
// system's full form, without a trailing backslash and ignoring letter case.
const std::string* CInstallEngine::CreatedByRun(const std::string& folder) const {
    const std::string wanted = FullFolderPath(folder);
    for (const std::string& created : fileOperator_.GetCreatedFolders()) {
        if (SamePathText(FullFolderPath(created), wanted))
            return &created;
    }
    return nullptr;
}
