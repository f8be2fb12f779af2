#include "engine/CRunRollback.h"

#include "engine/CInstallEngine.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"

namespace {

// True when path lies inside the folder whose path with its backslash is base. Every path the
// run journals or records is built from the same destination and special-folder strings, so a
// byte comparison is exact; the prefix ends in a real backslash, so it ends on a character
// boundary.
bool IsBelow(const std::string& path, const std::string& base) {
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

} // namespace

bool CRunRollback::Fail(WORD code) {
    code_ = code;
    return false;
}

void CRunRollback::Undo(const std::vector<std::string>& items) {
    for (const std::string& item : items)
        RemoveItem(item);
    // What no recorded item covers: the files of a split that failed, and the folders the run
    // created for them or for a program group whose first shortcut failed. A folder goes only
    // once empty, so nothing that came into it meanwhile is lost.
    const std::vector<std::string>& files = fileOperator_.GetWrittenFiles();
    for (auto written = files.rbegin(); written != files.rend(); ++written) {
        if (!IsGone(*written) && !fileOperator_.DeleteFile(written->c_str()))
            code_ = CInstallEngine::kErrorRemoveFile;
    }
    const std::vector<std::string>& folders = fileOperator_.GetCreatedFolders();
    for (auto created = folders.rbegin(); created != folders.rend(); ++created) {
        if (!IsGone(*created) && !fileOperator_.DeleteDirectory(created->c_str()))
            code_ = CInstallEngine::kErrorRemoveFolder;
    }
    // The files this run wrote at their places are gone now; the ones they replaced come back.
    if (!fileOperator_.RestoreReplaced())
        code_ = CInstallEngine::kErrorInternal;
}

bool CRunRollback::RemoveItem(const std::string& path) {
    const DWORD attributes = PathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Absent is removed already: a group folder recorded twice passes at its second entry,
        // and so does anything whose folder went before it.
        if (IsGone(path))
            return true;
        return Fail(CInstallEngine::kErrorInternal);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A start-up shortcut: the run's own file, or someone else's that the run never wrote.
        if (fileOperator_.Journal().Wrote(path) && !fileOperator_.DeleteFile(path.c_str()))
            return Fail(CInstallEngine::kErrorRemoveFile);
        return true;
    }
    // A folder that was there before the run (the user may have picked a folder holding their
    // own files, or an existing program group) keeps everything the run did not put there.
    const std::string* created = CreatedByRun(path);
    if (created == nullptr)
        return RemoveRunContent(path);

    // The folder as the run created it, not as the destination was typed (C:\A\Q\.).
    if (!fileOperator_.SetSource(created->c_str()))
        return Fail(CInstallEngine::kErrorInternal);
    if (!fileOperator_.DeleteTree(false)) {
        switch (fileOperator_.GetErrorCode()) {
        case CFileOperator::kErrorDeleteFile:
            code_ = CInstallEngine::kErrorRemoveFile;
            break;
        case CFileOperator::kErrorRemoveFolder:
            code_ = CInstallEngine::kErrorRemoveFolder;
            break;
        default:
            code_ = CInstallEngine::kErrorInternal;
            break;
        }
    }
    if (!fileOperator_.DeleteDirectory(created->c_str()))
        return Fail(CInstallEngine::kErrorRemoveFolder);
    return true;
}

// Inside a folder that was there before the run: the files this run wrote, then the folders it
// created, the deepest first. Entries already gone (an item recorded twice) pass.
bool CRunRollback::RemoveRunContent(const std::string& folder) {
    const std::string base = JoinPath(folder, std::string());
    bool removed = true;
    for (const std::string& file : fileOperator_.GetWrittenFiles()) {
        if (!IsBelow(file, base) || IsGone(file))
            continue;
        if (!fileOperator_.DeleteFile(file.c_str()))
            removed = Fail(CInstallEngine::kErrorRemoveFile);
    }
    // Folders stand in the order of creation, each after its parent: backwards, every folder
    // comes before the one that holds it.
    const std::vector<std::string>& folders = fileOperator_.GetCreatedFolders();
    for (auto created = folders.rbegin(); created != folders.rend(); ++created) {
        if (!IsBelow(*created, base) || IsGone(*created))
            continue;
        if (!fileOperator_.DeleteDirectory(created->c_str()))
            removed = Fail(CInstallEngine::kErrorRemoveFolder);
    }
    return removed;
}

// The journal's entry for folder when the run created it. The destination may have been typed
// with a trailing "\" or "\." that the created folder's entry lacks, so both are compared in the
// system's full form, without a trailing backslash and ignoring letter case.
const std::string* CRunRollback::CreatedByRun(const std::string& folder) const {
    for (const std::string& created : fileOperator_.GetCreatedFolders()) {
        if (IsSameFolder(created, folder))
            return &created;
    }
    return nullptr;
}
