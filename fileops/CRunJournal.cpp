#include "fileops/CRunJournal.h"

#include "fileops/PlatformPaths.h"
#include "payload/EntryNameRule.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"

#include <windows.h>

#include <algorithm>


namespace {

// How many names are tried before setting aside gives up: each one taken already is a file of
// someone else's (perhaps left by an earlier run that was killed), which is never touched.
constexpr unsigned kAsideAttempts = 1000;

} // namespace

// Same file name: the file system ignores letter case; the run builds each path from the same
// strings, so the case-blind comparison is only a safety margin.
bool CRunJournal::Wrote(const std::string& path) const {
    for (const std::string& written : writtenFiles_) {
        if (SamePathText(written, path))
            return true;
    }
    return false;
}

bool CRunJournal::SetAside(const std::string& path) {
    const DWORD attributes = PathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        Wrote(path))
        return true;
    const std::size_t backslash = MbsFindLastChar(path, '\\');
    if (backslash == std::string::npos)
        return false;
    const std::string folder = path.substr(0, backslash + 1);
    for (unsigned attempt = 0; attempt < kAsideAttempts; ++attempt) {
        // Short on purpose: the aside name must fit MAX_PATH wherever the file's own name does,
        // as far as that can be.
        const std::string aside = folder + SetAsideName(nextAsideNumber_++);
        if (aside.size() >= kPathLimit)
            return false;
        // Without flags the move never replaces: a name that is taken fails and the next one
        // is tried. Without MOVEFILE_COPY_ALLOWED the file is renamed on its volume, never
        // copied.
        if (MoveFileAt(path, aside, 0)) {
            replacedFiles_.push_back({path, aside});
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

namespace {

void Note(CRunJournal::StepNote note, void* context, const char* operation,
          const std::string& path) {
    if (note != nullptr)
        note(context, operation, path);
}

} // namespace

bool CRunJournal::RestoreReplaced(StepNote note, void* context) {
    bool restored = true;
    std::vector<ReplacedFile> left;
    for (auto file = replacedFiles_.rbegin(); file != replacedFiles_.rend(); ++file) {
        Note(note, context, "RestoreFile", file->path);
        if (MoveFileAt(file->aside, file->path, MOVEFILE_REPLACE_EXISTING))
            continue;
        Note(note, context, "Error", file->path);
        restored = false;
        left.insert(left.begin(), *file);
    }
    replacedFiles_ = std::move(left);
    return restored;
}

bool CRunJournal::Discard(const std::string& aside, StepNote note, void* context) {
    Note(note, context, "DeleteOldFile", aside);
    // A read-only file refuses deletion; it is ours to delete now.
    SetPathAttributes(aside, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileAt(aside))
        return true;
    // Windows keeps a running program's file: renamed aside it can be, deleted it cannot be
    // while the program runs. The session manager deletes it at the next start instead.
    Note(note, context, "DeleteOldFileAtRestart", aside);
    if (!::MoveFileExW(WideFromShiftJis(aside).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        Note(note, context, "Error", aside);
    return false;
}

bool CRunJournal::DiscardReplaced(StepNote note, void* context) {
    bool discarded = true;
    for (const ReplacedFile& file : replacedFiles_)
        discarded = Discard(file.aside, note, context) && discarded;
    replacedFiles_.clear();
    return discarded;
}

void CRunJournal::DiscardLeftOvers(const std::string& folder,
                                   const std::vector<std::string>& except, StepNote note,
                                   void* context, std::vector<std::string>& found,
                                   std::vector<std::string>& stayed) {
    std::vector<std::string> leftOvers;
    ListFolder(folder, [&](const FolderEntry& entry) {
        const std::string path = JoinPath(folder, entry.name);
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && IsSetAsideName(entry.name) &&
            std::find(except.begin(), except.end(), path) == except.end())
            leftOvers.push_back(path);
        return true;
    });
    for (const std::string& path : leftOvers) {
        found.push_back(path);
        if (!Discard(path, note, context))
            stayed.push_back(path);
    }
}

void CRunJournal::Clear() {
    createdFolders_.clear();
    writtenFiles_.clear();
    replacedFiles_.clear();
}
