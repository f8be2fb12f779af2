#include "fileops/CRunJournal.h"

#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"

#include <windows.h>
#include <shlwapi.h>


namespace {

// How many names are tried before setting aside gives up: each one taken already is a file of
// someone else's (perhaps left by an earlier run that was killed), which is never touched.
constexpr unsigned kAsideAttempts = 1000;

} // namespace

// Same file name: the file system ignores letter case; the run builds each path from the same
// strings, so the case-blind comparison is only a safety margin.
bool CRunJournal::WroteAlready(const std::string& path) const {
    for (const std::string& written : writtenFiles_) {
        if (SamePathText(written, path))
            return true;
    }
    return false;
}

bool CRunJournal::SetAside(const std::string& path) {
    const DWORD attributes = PathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        WroteAlready(path))
        return true;
    const std::size_t backslash = MbsFindLastChar(path, '\\');
    if (backslash == std::string::npos)
        return false;
    const std::string folder = path.substr(0, backslash + 1);
    for (unsigned attempt = 0; attempt < kAsideAttempts; ++attempt) {
        // Short on purpose: the aside name must fit MAX_PATH wherever the file's own name does,
        // as far as that can be.
        char name[32];
        ::wnsprintfA(name, sizeof name, "~QS%X.tmp", nextAsideNumber_++);
        const std::string aside = folder + name;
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

bool CRunJournal::RestoreReplaced() {
    bool restored = true;
    std::vector<ReplacedFile> left;
    for (auto file = replacedFiles_.rbegin(); file != replacedFiles_.rend(); ++file) {
        if (MoveFileAt(file->aside, file->path, MOVEFILE_REPLACE_EXISTING))
            continue;
        restored = false;
        left.insert(left.begin(), *file);
    }
    replacedFiles_ = std::move(left);
    return restored;
}

bool CRunJournal::DiscardReplaced() {
    bool discarded = true;
    for (const ReplacedFile& file : replacedFiles_) {
        // A read-only file refuses deletion; it is ours to delete now.
        SetPathAttributes(file.aside, FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileAt(file.aside))
            discarded = false;
    }
    replacedFiles_.clear();
    return discarded;
}

void CRunJournal::Clear() {
    createdFolders_.clear();
    writtenFiles_.clear();
    replacedFiles_.clear();
}
