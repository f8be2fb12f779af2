#include "uninstaller/CUninstaller.h"

#include "record/CUninstallEntry.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "params/CParamReader.h"
// CSIDL_PROGRAMS and the other shell folders' numbers.
#include <shlobj.h>

namespace {

const char kNothingRemoved[] = "\r\n\r\n何も削除していません。";

bool SameText(const std::string& a, const std::string& b) {
    return SamePathText(a, b);
}

// path is base or lies below it, ignoring letter case; the compared prefix ends at a real
// backslash, so on a character boundary.
bool IsSameOrBelow(const std::string& path, const std::string& base) {
    if (SameText(path, base))
        return true;
    std::string prefix(base);
    AddBackslash(prefix);
    return path.size() > prefix.size() && SameText(path.substr(0, prefix.size()), prefix);
}

// The folder part of path (up to its last backslash, without it), or "".
std::string ParentOf(const std::string& path) {
    const std::size_t backslash = MbsFindLastChar(path, '\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash);
}

bool IsGone(const std::string& path) {
    if (PathAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsEmptyFolder(const std::string& folder) {
    // A listing that breaks off has found nothing to keep: the folder is tried, and
    // RemoveDirectoryW refuses it if anything is left.
    const ListingEnd end = ListFolder(folder, [](const FolderEntry&) { return false; });
    return end == ListingEnd::Complete || end == ListingEnd::BrokenOff;
}

// The only entry left in folder is the file at onlyPath.
bool HoldsOnly(const std::string& folder, const std::string& onlyPath) {
    // A name without a Shift-JIS form is someone else's file: it cannot be onlyPath. A listing
    // that breaks off counts as IsEmptyFolder's does.
    const ListingEnd end = ListFolder(folder, [&](const FolderEntry& entry) {
        return !entry.name.empty() && SameText(folder + "\\" + entry.name, onlyPath);
    });
    return end == ListingEnd::Complete || end == ListingEnd::BrokenOff;
}

std::string FolderOf(int csidl) {
    std::string folder;
    if (!SpecialFolderPath(csidl, folder))
        return std::string();
    RemoveBackslash(folder);
    return folder;
}

} // namespace

CUninstaller::Places CUninstaller::SystemPlaces() {
    Places places;
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        const std::string folder = FolderOf(csidl);
        if (!folder.empty())
            places.programs.push_back(folder);
    }
    for (int csidl : {CSIDL_STARTUP, CSIDL_COMMON_STARTUP}) {
        const std::string folder = FolderOf(csidl);
        if (!folder.empty())
            places.startup.push_back(folder);
    }
    // Removing any of these, or a folder that holds one, would break the system or the user's
    // profile, whatever a record says.
    for (int csidl :
         {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_PROGRAM_FILES,
          CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86,
          CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP, CSIDL_COMMON_STARTUP,
          CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_DESKTOPDIRECTORY,
          CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_APPDATA,
          CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_PROFILE, CSIDL_FONTS, CSIDL_TEMPLATES,
          CSIDL_COMMON_TEMPLATES, CSIDL_MYPICTURES, CSIDL_MYMUSIC, CSIDL_MYVIDEO,
          CSIDL_ADMINTOOLS, CSIDL_COMMON_ADMINTOOLS, CSIDL_FAVORITES, CSIDL_SENDTO,
          CSIDL_RECENT, CSIDL_INTERNET_CACHE, CSIDL_COOKIES, CSIDL_HISTORY}) {
        const std::string folder = FolderOf(csidl);
        if (!folder.empty())
            places.protectedFolders.push_back(folder);
    }
    std::string folder;
    if (TemporaryFolderPath(folder)) {
        RemoveBackslash(folder);
        places.protectedFolders.push_back(folder);
    }
    return places;
}

CUninstaller::CUninstaller(CFileOperator& fileOperator, const std::string& folder,
                           const std::string& ownPath, const Places& places)
    : fileOperator_(fileOperator), folder_(folder), ownPath_(ownPath), places_(places) {
    RemoveBackslash(folder_);
}

bool CUninstaller::Refuse(const std::string& text) {
    message_ = text + kNothingRemoved;
    return false;
}

// A full path on a drive, exactly as the system would spell it: the system's full form of it
// is itself, so it has no "." or ".." component, no "/", no doubled or trailing backslash, no
// trailing dot or space.
bool CUninstaller::IsPlainPath(const std::string& path) const {
    if (path.size() < 4 || path.size() >= MAX_PATH || path[1] != ':' || path[2] != '\\')
        return false;
    std::string full;
    return FullPathOf(path, full) && full == path && MbsFindLastChar(path, '\\') != path.size() - 1;
}

bool CUninstaller::IsProtected(const std::string& path) const {
    if (IsRoot(path))
        return true;
    for (const std::string& folder : places_.protectedFolders) {
        // The folder itself, or one that holds it.
        if (IsSameOrBelow(folder, path))
            return true;
    }
    return false;
}

const std::string* CUninstaller::PlaceOf(const std::string& path) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The start-up shortcuts are files: only the item itself is inside it.
        const bool isFile = i > 0 && !IsSameOrBelow(items_[i], folder_) &&
                            MbsLower(items_[i]).size() > 4 &&
                            MbsLower(items_[i]).compare(items_[i].size() - 4, 4, ".lnk") == 0;
        if (isFile ? SameText(path, items_[i]) : IsSameOrBelow(path, items_[i]))
            return &items_[i];
    }
    return nullptr;
}

bool CUninstaller::Load() {
    message_.clear();
    items_.clear();
    const std::string recordPath = folder_ + "\\" + RecordName();
    const std::string listPath = folder_ + "\\" + CUninstallList::FileName();

    CParamReader record;
    if (!record.Load(recordPath) || !record.GetStringArray("Installed", "FileOrFolder", items_))
        return Refuse(std::string("アンインストール情報 ") + RecordName() +
                      " が見つからないか、壊れています。");
    if (!list_.Read(listPath))
        return Refuse(std::string("インストールしたファイルの一覧 ") + CUninstallList::FileName() +
                      " が見つからないか、壊れています。");

    // The record's items: the installation folder first, then program groups and start-up
    // shortcuts.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& item = items_[i];
        if (!IsPlainPath(item) || IsProtected(item))
            return Refuse("アンインストール情報が、削除してはならない場所を指しています:\r\n" +
                          item);
        bool allowed = false;
        if (i == 0) {
            allowed = SameText(item, folder_);
        } else {
            const std::string parent = ParentOf(item);
            for (const std::string& programs : places_.programs)
                allowed |= SameText(parent, programs);
            const std::string lower = MbsLower(item);
            const bool isLink = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".lnk") == 0;
            for (const std::string& startup : places_.startup)
                allowed |= isLink && SameText(parent, startup);
        }
        if (!allowed)
            return Refuse("アンインストール情報に、インストール先の外の場所があります:\r\n" + item);
    }

    // The list's entries: inside the record's items, of their kind, and reached through no link.
    for (const CUninstallList::Entry& entry : list_.Entries()) {
        if (!IsPlainPath(entry.path) || IsProtected(entry.path))
            return Refuse("インストールしたファイルの一覧が、削除してはならない場所を指しています:"
                          "\r\n" +
                          entry.path);
        const std::string* place = PlaceOf(entry.path);
        if (place == nullptr)
            return Refuse("インストールしたファイルの一覧に、インストール先の外の場所があります:"
                          "\r\n" +
                          entry.path);
        std::string base = ParentOf(*place);
        AddBackslash(base);
        if (fileOperator_.LeadsThroughLink(base, entry.path))
            return Refuse("インストールした場所に、ジャンクションまたはシンボリックリンクが"
                          "あります:\r\n" +
                          entry.path);
        const DWORD attributes = PathAttributes(entry.path);
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) !=
                (entry.kind == CUninstallList::kFolder))
            return Refuse("インストールしたファイルの一覧が、いまのファイルやフォルダーと"
                          "合いません:\r\n" +
                          entry.path);
    }
    return true;
}

int CUninstaller::Remove() {
    kept_.clear();
    selfToRemove_.clear();
    folderToRemove_.clear();
    const std::string recordPath = folder_ + "\\" + RecordName();
    const std::string listPath = folder_ + "\\" + CUninstallList::FileName();
    bool madeFolder = false;
    std::vector<std::string> failed;

    const std::vector<CUninstallList::Entry>& entries = list_.Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::string& path = entry->path;
        if (SameText(path, recordPath) || SameText(path, listPath))
            continue;
        if (SameText(path, ownPath_)) {
            selfToRemove_ = ownPath_;
            continue;
        }
        if (SameText(path, folder_)) {
            madeFolder = true;
            continue;
        }
        if (IsGone(path))
            continue;
        if (entry->kind == CUninstallList::kFile) {
            // A file the user made read-only is still the installation's.
            SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
            if (!fileOperator_.DeleteFile(path.c_str()))
                failed.push_back(path);
        } else if (!IsEmptyFolder(path)) {
            kept_.push_back(path);
        } else if (!fileOperator_.DeleteDirectory(path.c_str())) {
            failed.push_back(path);
        }
    }
    if (!failed.empty()) {
        // The record and the list stay, so that the uninstallation can be run again.
        message_ = "次のファイルまたはフォルダーを削除できませんでした。使用中でないか確かめて、"
                   "もう一度アンインストールしてください。";
        for (const std::string& path : failed)
            message_ += "\r\n" + path;
        selfToRemove_.clear();
        return kNotRemoved;
    }

    bool removed = list_.RegistryRoot().empty() ||
                   CUninstallEntry::Remove(list_.RegistryRoot(), list_.RegistryName());
    // The Uninstall key goes too when the installation made it and nothing else is in it now.
    if (removed && list_.MadeUninstallKey())
        removed = CUninstallEntry::RemoveUninstallKeyIfEmpty(list_.RegistryRoot());
    for (const std::string& path : {recordPath, listPath}) {
        SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
        if (!IsGone(path) && !fileOperator_.DeleteFile(path.c_str()))
            removed = false;
    }
    if (!removed) {
        message_ = "アンインストール情報を削除できませんでした。";
        selfToRemove_.clear();
        return kNotRemoved;
    }

    if (madeFolder) {
        const bool empty = selfToRemove_.empty() ? IsEmptyFolder(folder_)
                                                 : HoldsOnly(folder_, selfToRemove_);
        if (empty)
            folderToRemove_ = folder_;
        else
            kept_.push_back(folder_);
    }
    message_ = "Quendo をアンインストールしました。";
    if (kept_.empty())
        return kRemoved;
    message_ += "\r\n\r\nインストール後に追加されたファイルがあるため、次のフォルダーは"
                "そのファイルとともに残しました:";
    for (const std::string& folder : kept_)
        message_ += "\r\n" + folder;
    return kUserFilesKept;
}
