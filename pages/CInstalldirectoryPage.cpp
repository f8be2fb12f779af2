#include "pages/CInstalldirectoryPage.h"

#include "app/CInstallerApp.h"
#include "app/CInstallerSource.h"
#include "fileops/CPayloadNameTable.h"
#include "fileops/CWriteAccessCheck.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "record/UninstallRecord.h"
#include "res/resource.h"
#include "winlib/ComPtr.h"
#include "winlib/UniqueHandle.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>

namespace {
// What precedes the first real backslash, when there is one and something precedes it.
std::string DriveOf(const std::string& folder) {
    std::size_t backslash = MbsFindChar(folder, '\\');
    if (backslash == std::string::npos || backslash == 0)
        return std::string();
    return folder.substr(0, backslash);
}
// MAX_PATH without the terminator.
constexpr std::size_t kLongestPath = kPathLimit - 1;

// A drive root, typed as C:, C:\ or C:\. (or a UNC share's root): installing there would make the
// record name the whole drive.
bool IsDriveRoot(const std::string& folder) {
    std::string trimmed(folder);
    RemoveBackslash(trimmed);
    if (IsRoot(trimmed) || (trimmed.size() == 2 && trimmed[1] == ':'))
        return true;
    std::string full;
    return FullPathOf(trimmed, full) && IsRoot(full);
}

// The Windows folder as %windir% gives it, or "" when the variable is missing or the folder has
// no Shift-JIS form.
std::string WindowsFolderFromVariable() {
    wchar_t expanded[MAX_PATH] = {};
    // The length counts the terminator.
    const DWORD length = ::ExpandEnvironmentStringsW(L"%windir%", expanded, MAX_PATH);
    std::string folder;
    if (length == 0 || length > MAX_PATH || !ShiftJisFromWide(expanded, length - 1, folder))
        return std::string();
    return folder;
}

// The Windows folder as the system gives it, or "" as above.
std::string WindowsFolder() {
    std::string folder;
    return WindowsFolderPath(folder) ? folder : std::string();
}

// A folder name that Shift-JIS cannot hold: everything the installation records and every path
// the engine builds are Shift-JIS, so such a folder could only be taken with characters lost.
void RefuseUnholdableFolder(HWND owner) {
    AppMessageBox(owner,
                  "インストール先のディレクトリ名に使用できない文字が含まれています。\r\n"
                  "別のディレクトリを指定して下さい。",
                  MB_ICONERROR | MB_OK);
}
} // namespace

CInstalldirectoryPage::CInstalldirectoryPage() : CWizardPage(IDD_INSTALLDIRECTORY) {}

std::string CInstalldirectoryPage::DefaultFolderFor(const std::string& windowsFolder,
                                                    const std::string& fallbackFolder) {
    std::string drive = DriveOf(windowsFolder);
    if (drive.empty())
        drive = DriveOf(fallbackFolder);
    if (drive.empty())
        drive = "C:";
    return drive + "\\Program Files\\" + "Quendo";
}

void CInstalldirectoryPage::PrepareTexts() {
    folder_ = DefaultFolderFor(WindowsFolderFromVariable(), WindowsFolder());

    description_ = "アプリケーションをインストールするディレクトリを選択します。\r\n";
    description_ += "選択したディレクトリが存在しなければ自動的に作成されます。";
}

void CInstalldirectoryPage::DoDataExchange(CDataExchange& exchange) {
    exchange.Text(IDC_FOLDER_DESCRIPTION, description_);
    exchange.Text(IDC_FOLDER, folder_);
}

bool CInstalldirectoryPage::OnSetActive() {
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    UpdateData(false);
    return CWizardPage::OnSetActive();
}

bool CInstalldirectoryPage::OnCommand(WORD notifyCode, WORD id, HWND control) {
    if (id == IDC_BROWSE && notifyCode == BN_CLICKED) {
        OnBrowse();
        return true;
    }
    return CWizardPage::OnCommand(notifyCode, id, control);
}

void CInstalldirectoryPage::OnBrowse() {
    // The folder browser is a shell view: it needs COM on this thread.
    ComInitialization com;

    wchar_t path[MAX_PATH] = {};
    const std::wstring title = WideFromShiftJis("インストール先");
    BROWSEINFOW browse;
    std::memset(&browse, 0, sizeof(browse));
    browse.hwndOwner = GetHwnd();
    browse.pszDisplayName = path;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;

    UniqueItemIdList chosen(::SHBrowseForFolderW(&browse));
    if (chosen && ::SHGetPathFromIDListW(chosen.Get(), path)) {
        std::string chosenFolder;
        if (ShiftJisFromWide(path, chosenFolder))
            folder_ = chosenFolder;
        else
            RefuseUnholdableFolder(GetHwnd());
    }
    UpdateData(false);
}

std::size_t CInstalldirectoryPage::FolderLimitFor(std::size_t longestName) {
    // The record the engine writes into the destination, and a name of the payload, each with
    // the backslash in front of it.
    const std::size_t room =
        1 + std::max(sizeof(UninstallRecord::kRecordFileName) - 1, longestName);
    return room >= kLongestPath ? 0 : kLongestPath - room;
}

std::size_t CInstalldirectoryPage::FolderLimit() const {
    std::string installer = installerPath_;
    if (installer.empty() && !CInstallerSource::Find(installer))
        installer.clear();
    // Without a readable table only the record is known to need room; the split itself still
    // refuses a path that does not fit, and the run is then undone.
    CPayloadNameTable names;
    names.Read(installer.c_str());
    return FolderLimitFor(names.GetLongestNameLength());
}

LRESULT CInstalldirectoryPage::OnWizardNext() {
    // The edit is a Unicode window, so whatever the keyboard or the clipboard gives it arrives,
    // also characters that Shift-JIS has no form for.
    std::string typed;
    if (!CWindow(GetItem(IDC_FOLDER)).GetText(typed)) {
        RefuseUnholdableFolder(GetHwnd());
        return -1;
    }
    UpdateData(true);
    if (folder_.empty())
        return -1;
    InstallSettings& settings = CInstallerApp::Settings();
    if (IsDriveRoot(folder_)) {
        AppMessageBox(GetHwnd(),
                      "ドライブのルートにはインストールできません。\r\n"
                      "フォルダを指定して下さい。",
                      MB_ICONERROR | MB_OK);
        return -1;
    }
    // A share named by its UNC path (\\server\share): the elevated installer may not reach it
    // with the user's network credentials, the shortcuts would start the application from the
    // network at every logon, and the uninstaller takes only folders on a drive. A share mapped
    // to a drive letter is a folder on a drive.
    if (folder_.compare(0, 2, "\\\\") == 0) {
        AppMessageBox(GetHwnd(),
                      "ネットワーク上の共有フォルダ（\\\\サーバー\\共有）にはインストールできません。"
                      "\r\nドライブ上のフォルダを指定して下さい。",
                      MB_ICONERROR | MB_OK);
        return -1;
    }
    // The engine keeps the folder without a trailing backslash and joins every name to it with
    // one. The edit counts characters, not bytes, so a limit on it could not keep a Shift-JIS
    // entry within MAX_PATH bytes; the entry is measured here instead.
    std::string kept(folder_);
    RemoveBackslash(kept);
    const std::size_t limit = FolderLimit();
    if (kept.size() > limit || folder_.size() >= sizeof(settings.destinationFolder)) {
        char text[160];
        ::wnsprintfA(text, sizeof text,
                      "インストール先のディレクトリ名が長すぎます。\r\n"
                      "半角%u文字（全角%u文字）以内で指定して下さい。",
                      static_cast<unsigned>(limit), static_cast<unsigned>(limit / 2));
        AppMessageBox(GetHwnd(), text, MB_ICONERROR | MB_OK);
        return -1;
    }
    // Installed into as it is, such a folder would let that user change the application, or
    // put a DLL beside it, after the installation. Refused rather than tightened: its DACL
    // would be changed for everything already in it, a DLL put there before would stay, and a
    // failed run would leave the folder changed. A folder the check cannot read is left to the
    // run, which checks again once the destination exists and refuses what it cannot read.
    std::string failedFolder;
    if (CWriteAccessCheck().CheckDestination(kept, failedFolder) ==
        CWriteAccessCheck::kOpenToOthers) {
        AppMessageBox(GetHwnd(),
                      ("次のディレクトリは管理者以外のユーザーも変更できるため、その中には"
                       "インストールできません。\r\n" +
                       failedFolder + "\r\n別のディレクトリを指定して下さい。")
                          .c_str(),
                      MB_ICONERROR | MB_OK);
        return -1;
    }
    std::memcpy(settings.destinationFolder, folder_.c_str(), folder_.size() + 1);
    return 0;
}
