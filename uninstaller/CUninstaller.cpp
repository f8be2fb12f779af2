#include "uninstaller/CUninstaller.h"

#include "fileops/CWriteAccessCheck.h"
#include "fileops/CreateShellLink.h"
#include "fileops/PlatformPaths.h"
#include "params/CParamReader.h"
#include "fileops/CRunJournal.h"
#include "record/CUninstallEntry.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "winlib/UniqueHandle.h"
// CSIDL_PROGRAMS and the other shell folders' numbers.
#include <shlobj.h>

#include <algorithm>

namespace {

const char kNothingRemoved[] = "\r\n\r\n何も削除していません。";

// The folder part of path (up to its last backslash, without it), or "".
std::string ParentOf(const std::string& path) {
    const std::size_t backslash = MbsFindLastChar(path, '\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash);
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& other) { return SamePathText(other, path); });
}

// Whether folder holds nothing, nothing but the files in ignored, or something else. A name
// without a Shift-JIS form is someone else's file. A listing that breaks off has found nothing
// to keep: the folder is tried, and RemoveDirectoryW refuses it if anything is left.
enum class Content { Empty, OnlyIgnored, Other };
Content ContentOf(const std::string& folder, const std::vector<std::string>& ignored) {
    bool sawIgnored = false;
    const ListingEnd end = ListFolder(folder, [&](const FolderEntry& entry) {
        if (entry.name.empty() || !Contains(ignored, JoinPath(folder, entry.name)))
            return false;
        sawIgnored = true;
        return true;
    });
    if (end == ListingEnd::Stopped || end == ListingEnd::NotListed)
        return Content::Other;
    return sawIgnored ? Content::OnlyIgnored : Content::Empty;
}

std::string FolderOf(int csidl) {
    std::string folder;
    if (!SpecialFolderPath(csidl, folder))
        return std::string();
    RemoveBackslash(folder);
    return folder;
}

// A folder named by an environment variable, or "" when the variable is not set.
std::string FolderOf(const wchar_t* variable) {
    wchar_t expanded[MAX_PATH] = {};
    const DWORD length = ::ExpandEnvironmentStringsW(variable, expanded, MAX_PATH);
    std::string folder;
    if (length == 0 || length > MAX_PATH || expanded[0] == L'%' ||
        !ShiftJisFromWide(expanded, folder))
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
    // A 32-bit Purgo on 64-bit Windows gets the 32-bit folders for CSIDL_PROGRAM_FILES and its
    // kin (Program Files (x86)); the 64-bit ones are named by these variables there.
    for (const wchar_t* variable : {L"%ProgramW6432%", L"%CommonProgramW6432%",
                                    L"%ProgramFiles%", L"%ProgramFiles(x86)%"}) {
        const std::string folder = FolderOf(variable);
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
    : fileOperator_(fileOperator), folder_(FullFolderPath(folder)),
      ownPath_(FullFolderPath(ownPath)), places_(places) {}

bool CUninstaller::Refuse(const std::string& text) {
    message_ = text + kNothingRemoved;
    return false;
}

bool CUninstaller::FullForm(const std::string& path, std::string& full) {
    const bool onADrive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') ||
                                               (path[0] >= 'a' && path[0] <= 'z')) &&
                          path[1] == ':' && path[2] == '\\';
    if (!onADrive || !FullPathOf(path, full))
        return false;
    RemoveBackslash(full);
    return true;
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
        if (isFile ? SamePathText(path, items_[i]) : IsSameOrBelow(path, items_[i]))
            return &items_[i];
    }
    return nullptr;
}

bool CUninstaller::IsAbove(const std::string& path) const {
    return IsSameOrBelow(folder_, path) && !SamePathText(folder_, path);
}

bool CUninstaller::OwnFileListed() const {
    return list_.Contains(ownPath_);
}

const std::string& CUninstaller::FolderToRemove() const {
    static const std::string kNone;
    return foldersToRemove_.empty() ? kNone : foldersToRemove_.front();
}

bool CUninstaller::IsTakenOver(const std::string& path) const {
    const std::string lower = MbsLower(path);
    if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".lnk") != 0)
        return false;
    // A shortcut that cannot be read is taken as the installation's own: it is listed so.
    std::string target;
    return ReadShellLinkTarget(path.c_str(), target) &&
           !IsSameOrBelow(FullFolderPath(target), folder_);
}

void CUninstaller::RemoveLeftOvers(const std::string& folder, std::vector<std::string>& failed) {
    std::vector<std::string> found;
    CRunJournal::DiscardLeftOvers(folder, std::vector<std::string>(), nullptr, nullptr, found,
                                  failed);
    leftOversRemoved_ |= !found.empty();
}

bool CUninstaller::Load() {
    message_.clear();
    items_.clear();
    const std::string recordPath = JoinPath(folder_, RecordName());
    const std::string listPath = JoinPath(folder_, CUninstallList::FileName());
    // Purgo removes with administrator rights what these name: another account must not be able
    // to change them. A missing record or list is reported below.
    const CWriteAccessCheck access;
    for (const std::string& path : {folder_, recordPath, listPath}) {
        const CWriteAccessCheck::Result result = access.Check(path);
        if (result != CWriteAccessCheck::kProtected && result != CWriteAccessCheck::kMissing)
            return Refuse("管理者以外のユーザーも変更できるため、アンインストール情報を使用"
                          "できません:\r\n" +
                          path);
    }

    std::vector<std::string> items;
    CParamReader record;
    if (!record.Load(recordPath) ||
        !record.GetStringArray(UninstallRecord::kSection, UninstallRecord::kItemsKey, items))
        return Refuse(std::string("アンインストール情報 ") + RecordName() +
                      " が見つからないか、壊れています。");
    CUninstallList list;
    if (!list.Read(listPath))
        return Refuse(std::string("インストールしたファイルの一覧 ") + CUninstallList::FileName() +
                      " が見つからないか、壊れています。");

    // The record's items: the installation folder first, then program groups and start-up
    // shortcuts.
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string item;
        if (!FullForm(items[i], item) || IsProtected(item))
            return Refuse("アンインストール情報が、削除してはならない場所を指しています:\r\n" +
                          items[i]);
        bool allowed = false;
        if (i == 0) {
            allowed = SamePathText(item, folder_);
        } else {
            const std::string parent = ParentOf(item);
            for (const std::string& programs : places_.programs)
                allowed |= SamePathText(parent, programs);
            const std::string lower = MbsLower(item);
            const bool isLink = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".lnk") == 0;
            for (const std::string& startup : places_.startup)
                allowed |= isLink && SamePathText(parent, startup);
        }
        if (!allowed)
            return Refuse("アンインストール情報に、インストール先の外の場所があります:\r\n" +
                          items[i]);
        items_.push_back(item);
    }

    // The list's entries: inside the record's items (or folders made above the installation
    // folder), of their kind, and reached through no link.
    list_ = CUninstallList();
    for (const CUninstallList::Entry& entry : list.Entries()) {
        std::string path;
        if (!FullForm(entry.path, path) || IsProtected(path))
            return Refuse("インストールしたファイルの一覧が、削除してはならない場所を指しています:"
                          "\r\n" +
                          entry.path);
        const std::string* place = PlaceOf(path);
        const bool above = entry.kind == CUninstallList::kFolder && IsAbove(path);
        if (place == nullptr && !above)
            return Refuse("インストールしたファイルの一覧に、インストール先の外の場所があります:"
                          "\r\n" +
                          entry.path);
        const std::string base = JoinPath(ParentOf(above ? path : *place), std::string());
        if (fileOperator_.LeadsThroughLink(base, path))
            return Refuse("インストールした場所に、ジャンクションまたはシンボリックリンクが"
                          "あります:\r\n" +
                          entry.path);
        const DWORD attributes = PathAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) !=
                (entry.kind == CUninstallList::kFolder))
            return Refuse("インストールしたファイルの一覧が、いまのファイルやフォルダーと"
                          "合いません:\r\n" +
                          entry.path);
        list_.Add(entry.kind, path);
    }
    if (!list.RegistryRoot().empty())
        list_.SetRegistryEntry(list.RegistryRoot(), list.RegistryName(), list.MadeUninstallKey());
    return true;
}

int CUninstaller::Remove() {
    kept_.clear();
    selfToRemove_.clear();
    foldersToRemove_.clear();
    leftOversRemoved_ = false;
    const std::string recordPath = JoinPath(folder_, RecordName());
    const std::string listPath = JoinPath(folder_, CUninstallList::FileName());
    bool madeFolder = false;
    std::vector<std::string> failed;
    std::vector<std::string> above;
    std::vector<std::string> takenOver;

    // Backwards: every file before its folder, every folder before the one that holds it.
    const std::vector<CUninstallList::Entry>& entries = list_.Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::string& path = entry->path;
        if (SamePathText(path, recordPath) || SamePathText(path, listPath))
            continue;
        if (SamePathText(path, ownPath_)) {
            selfToRemove_ = ownPath_;
            continue;
        }
        if (SamePathText(path, folder_)) {
            madeFolder = true;
            continue;
        }
        if (IsAbove(path)) {
            above.push_back(path);
            continue;
        }
        if (IsGone(path))
            continue;
        if (entry->kind == CUninstallList::kFile) {
            if (IsTakenOver(path)) {
                takenOver.push_back(path);
                continue;
            }
            // A file the user made read-only is still the installation's.
            SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
            if (!fileOperator_.DeleteFile(path.c_str()))
                failed.push_back(path);
            continue;
        }
        RemoveLeftOvers(path, failed);
        switch (ContentOf(path, takenOver)) {
        case Content::Empty:
            if (!fileOperator_.DeleteDirectory(path.c_str()))
                failed.push_back(path);
            break;
        case Content::OnlyIgnored:
            // Another installation's shortcuts: its Purgo removes them and this folder.
            break;
        case Content::Other:
            kept_.push_back(path);
            break;
        }
    }
    RemoveLeftOvers(folder_, failed);
    if (!failed.empty()) {
        // The record and the list stay, so that the uninstallation can be run again.
        message_ = "次のファイルまたはフォルダーを削除できませんでした。使用中でないか確かめて、"
                   "もう一度アンインストールしてください。";
        for (const std::string& path : failed)
            message_ += "\r\n" + path;
        selfToRemove_.clear();
        return kNotRemoved;
    }
    if (!RemoveRecordAndEntry(recordPath, listPath)) {
        message_ = "アンインストール情報を削除できませんでした。";
        selfToRemove_.clear();
        return kNotRemoved;
    }

    if (madeFolder) {
        const std::vector<std::string> own =
            selfToRemove_.empty() ? std::vector<std::string>() : std::vector<std::string>{ownPath_};
        if (ContentOf(folder_, own) != Content::Other) {
            foldersToRemove_.push_back(folder_);
            foldersToRemove_.insert(foldersToRemove_.end(), above.begin(), above.end());
        } else {
            kept_.push_back(folder_);
        }
    }
    message_ = "Quendo をアンインストールしました。";
    if (leftOversRemoved_)
        message_ += "\r\n\r\n中断されたインストールが残したファイルも削除しました。";
    if (kept_.empty())
        return kRemoved;
    message_ += "\r\n\r\nインストール後に追加されたファイルがあるため、次のフォルダーは"
                "そのファイルとともに残しました:";
    for (const std::string& folder : kept_)
        message_ += "\r\n" + folder;
    return kUserFilesKept;
}

// The record, the list and the entry go together or not at all: both files are opened for
// deletion first, so that nothing else can hold them, then the entry goes, then the files.
bool CUninstaller::RemoveRecordAndEntry(const std::string& recordPath,
                                        const std::string& listPath) {
    std::vector<UniqueFile> files;
    for (const std::string& path : {recordPath, listPath}) {
        SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
        UniqueFile file(OpenToDelete(path));
        if (!file && !IsGone(path))
            return false;
        if (file)
            files.push_back(std::move(file));
    }
    // The entry names the installation it belongs to: one that names another folder is a
    // newer installation's, which took it over.
    if (!list_.RegistryRoot().empty()) {
        const std::string location =
            CUninstallEntry::InstallLocation(list_.RegistryRoot(), list_.RegistryName());
        if ((location.empty() || IsSameFolder(location, folder_)) &&
            !CUninstallEntry::Remove(list_.RegistryRoot(), list_.RegistryName()))
            return false;
        // The Uninstall key goes too when the installation made it and nothing else is in it.
        if (list_.MadeUninstallKey() &&
            !CUninstallEntry::RemoveUninstallKeyIfEmpty(list_.RegistryRoot()))
            return false;
    }
    bool deleted = true;
    for (const UniqueFile& file : files)
        deleted = DeleteThroughHandle(file.Get()) && deleted;
    return deleted;
}
