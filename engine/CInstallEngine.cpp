#include "engine/CInstallEngine.h"

#include "engine/CRunRollback.h"
#include "engine/EngineErrorText.h"
#include "engine/InstallNotify.h"
#include "fileops/CFolderSecurity.h"
#include "fileops/CImagePayloadDigest.h"
#include "fileops/CPayloadDecoder.h"
#include "fileops/CPrivateTempFolder.h"
#include "fileops/CRunningAccount.h"
#include "fileops/CWriteAccessCheck.h"
#include "fileops/CreateShellLink.h"
#include "fileops/PlatformPaths.h"
#include "record/CUninstallEntry.h"
#include "text/TextHelpers.h"
// The CSIDL numbers.
#include <shlobj.h>

#include <cstring>
#include <new>

namespace {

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

// The longest error texts are 52 bytes in Shift-JIS; with this much room reserved up front,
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
            // In its full form: the shell does not resolve "." in a link's path (Wine's link
            // object made C:\A\.\Q\x into C:\A\A\Q\x), and Purgo compares it with its folder.
            shortcut.target = JoinPath(FullFolderPath(destinationPath_), target);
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
    // The earlier installation's files are no longer needed. One that cannot be deleted yet (a
    // program still running) goes at the next start of Windows; the installation is complete.
    fileOperator_.DiscardReplaced();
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
    // The destination is made (or checked) before the split. A split that fails records
    // nothing: what it made and replaced so far is undone from the journal, and a destination
    // that was there before (perhaps a file: a part of the path that is no folder) is never
    // taken for the run's.
    if (!PrepareDestination(kErrorSplit))
        return false;
    const bool divided =
        archive ? fileOperator_.Divide(archive) : fileOperator_.Divide(sourcePath_.c_str());
    if (!divided)
        return Fail(kErrorSplit);
    installedItems_.push_back(destinationPath_);
    return true;
}

// The destination and every missing folder on the way to it are created here, before anything
// goes into them, with a protected DACL like Program Files' (CFolderSecurity), which what the
// split and the copy make inside inherits: outside Program Files (C:\Quendo) they would
// otherwise inherit "Authenticated Users: modify" from the drive's root. Then the destination,
// whether this run made it or found it, and the folders above it must be out of reach of other
// accounts (CWriteAccessCheck): a folder found there may be one that another user made, to own
// it, after the folder page had checked. Once it has passed, only the administrators and the
// installing account can change that. A folder that cannot be made fails with creationFailure.
bool CInstallEngine::PrepareDestination(WORD creationFailure) {
    CRunningAccount account;
    CFolderSecurity security;
    if (!account.Read() || !security.MakeForInstallation(account))
        return Fail(kErrorInternal);
    std::string folder = destinationPath_;
    AddBackslash(folder);
    if (!fileOperator_.CreatePath(folder.c_str(), security.Attributes()))
        return Fail(creationFailure);
    std::string failedFolder;
    if (CWriteAccessCheck(account).CheckDestination(destinationPath_, failedFolder) !=
        CWriteAccessCheck::kProtected)
        return Fail(kErrorUnsafeDestination);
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
    const std::string item = JoinPath(destinationPath_, name);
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
        if (!PrepareDestination(kErrorCopy))
            return false;
        // CopyTree copies files only; the folder itself is made as well, so that a source
        // without files still gives the folder that the record names.
        if (!fileOperator_.CopyTree(false) || !fileOperator_.CreatePath((item + "\\").c_str()))
            return Fail(kErrorCopy);
    } else {
        // Copying a file makes no folder, so the destination is made first when it is missing.
        if (!PrepareDestination(kErrorCopy))
            return false;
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
        const std::string group =
            IsProgramGroupKind(shortcut.kind) ? JoinPath(folder, shortcut.group) : std::string();
        const std::string path = JoinPath(group.empty() ? folder : group, shortcut.linkName);
        if (group.size() >= kPathLimit || path.size() >= kPathLimit)
            return Fail(kErrorShortcut);

        // The folders the link goes into are opened and held while it is written: neither may be
        // a link (a junction the user's own processes put at the per-user Startup folder or the
        // program group would lead the elevated write elsewhere), nor be swapped for one
        // meanwhile. A group that cannot be made, or is not a plain folder, fails the step.
        UniqueFile folderHeld(OpenFolderAsIs(folder));
        if (!folderHeld)
            return Fail(kErrorShortcut);
        UniqueFile groupHeld;
        if (!group.empty()) {
            fileOperator_.CreateDirectory(group.c_str());
            groupHeld.Reset(OpenFolderAsIs(group));
            if (!groupHeld)
                return Fail(kErrorShortcut);
        }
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

// ---- Rollback ----

void CInstallEngine::Rollback() {
    // The entry as it was before the run: gone when the run made it, an earlier installation's
    // values back when it was there, also after a value write that failed halfway.
    if (entryWritten_ && !CUninstallEntry::Restore(entryRoot_, entryName_, entrySnapshot_))
        errorCode_ = kErrorInternal;
    entryWritten_ = false;
    CRunRollback rollback(fileOperator_);
    rollback.Undo(installedItems_);
    // A removal that failed replaces the step's code.
    if (rollback.Code() != 0)
        errorCode_ = rollback.Code();
}

bool CInstallEngine::RemoveItem(const std::string& path) {
    CRunRollback rollback(fileOperator_);
    const bool removed = rollback.RemoveItem(path);
    if (rollback.Code() != 0)
        errorCode_ = rollback.Code();
    return removed;
}
