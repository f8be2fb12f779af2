#include "pages/CInstalldirectoryPage.h"

#include "app/CInstallerApp.h"
#include "fileops/TextHelpers.h"
#include "res/resource.h"
#include "winlib/ComPtr.h"
#include "winlib/UniqueHandle.h"

#include <shlobj.h>

#include <cstring>

namespace {
// What precedes the first real backslash, when there is one and something precedes it.
std::string DriveOf(const std::string& folder) {
    std::size_t backslash = MbsFindChar(folder, '\\');
    if (backslash == std::string::npos || backslash == 0)
        return std::string();
    return folder.substr(0, backslash);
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

LRESULT CInstalldirectoryPage::OnWizardNext() {
    UpdateData(true);
    if (folder_.empty())
        return -1;
    InstallSettings& settings = CInstallerApp::Settings();
    // The edit counts characters, not bytes, so a limit on it could not keep a Shift-JIS entry
    // within the settings' MAX_PATH bytes; the entry is measured here instead.
    if (folder_.size() >= sizeof(settings.destinationFolder)) {
        AppMessageBox(GetHwnd(),
                      "インストール先のディレクトリ名が長すぎます。\r\n"
                      "半角259文字（全角129文字）以内で指定して下さい。",
                      MB_ICONERROR | MB_OK);
        return -1;
    }
    std::memcpy(settings.destinationFolder, folder_.c_str(), folder_.size() + 1);
    return 0;
}
