#include "pages/CInstalldirectoryPage.h"

#include "app/CInstallerApp.h"
#include "app/CModulePath.h"
#include "fileops/CPayloadNameTable.h"
#include "fileops/TextHelpers.h"
#include "pages/CInstallStatusPage.h"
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
// The record the engine writes into the destination, with the backslash in front of it.
constexpr char kRecordName[] = "\\UinstInf.ini";
// MAX_PATH without the terminator.
constexpr std::size_t kLongestPath = MAX_PATH - 1;

// A drive root, typed as C:, C:\ or C:\. (or a UNC share's root): installing there would make the
// record name the whole drive.
bool IsDriveRoot(const std::string& folder) {
    std::string trimmed(folder);
    RemoveBackslash(trimmed);
    if (IsRoot(trimmed) || (trimmed.size() == 2 && trimmed[1] == ':'))
        return true;
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(trimmed.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && IsRoot(full);
}
} // namespace

CInstalldirectoryPage::CInstalldirectoryPage() : CPropertyPage(IDD_INSTALLDIRECTORY) {}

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
    char expanded[MAX_PATH] = {};
    DWORD length = ::ExpandEnvironmentStringsA("%windir%", expanded, sizeof(expanded));
    if (length == 0 || length > sizeof(expanded))
        expanded[0] = '\0';
    char windows[MAX_PATH] = {};
    UINT windowsLength = ::GetWindowsDirectoryA(windows, sizeof(windows));
    if (windowsLength == 0 || windowsLength >= sizeof(windows))
        windows[0] = '\0';
    folder_ = DefaultFolderFor(expanded, windows);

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
    return CPropertyPage::OnSetActive();
}

bool CInstalldirectoryPage::OnCommand(WORD notifyCode, WORD id, HWND control) {
    if (id == IDC_BROWSE && notifyCode == BN_CLICKED) {
        OnBrowse();
        return true;
    }
    return CPropertyPage::OnCommand(notifyCode, id, control);
}

void CInstalldirectoryPage::OnBrowse() {
    // The folder browser is a shell view: it needs COM on this thread.
    ComInitialization com;

    char path[MAX_PATH] = {};
    BROWSEINFOA browse;
    std::memset(&browse, 0, sizeof(browse));
    browse.hwndOwner = GetHwnd();
    browse.pszDisplayName = path;
    browse.lpszTitle = "インストール先";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;

    UniqueItemIdList chosen(::SHBrowseForFolderA(&browse));
    if (chosen && ::SHGetPathFromIDListA(chosen.Get(), path))
        folder_ = path;
    UpdateData(false);
}

std::size_t CInstalldirectoryPage::FolderLimitFor(std::size_t longestName) {
    const std::size_t room = std::max(sizeof(kRecordName) - 1, 1 + longestName);
    return room >= kLongestPath ? 0 : kLongestPath - room;
}

std::size_t CInstalldirectoryPage::FolderLimit() const {
    std::string installer = installerPath_;
    if (installer.empty()) {
        CModulePath modulePath;
        if (!CInstallStatusPage::BuildSourcePath(modulePath.GetFolder(), modulePath.GetFileName(),
                                                 installer))
            installer.clear();
    }
    // Without a readable table only the record is known to need room; the split itself still
    // refuses a path that does not fit, and the run is then undone.
    CPayloadNameTable names;
    names.Read(installer.c_str());
    return FolderLimitFor(names.GetLongestNameLength());
}

LRESULT CInstalldirectoryPage::OnWizardNext() {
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
    std::memcpy(settings.destinationFolder, folder_.c_str(), folder_.size() + 1);
    return 0;
}
