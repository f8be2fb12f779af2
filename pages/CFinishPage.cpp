#include "pages/CFinishPage.h"

#include "app/CInstallerApp.h"
#include "res/resource.h"

namespace {
// The sheet's own Back button: the same id in every version of the common controls.
constexpr int kSheetBackButton = 0x3023;
// Posted to the page itself, so that it arrives after the sheet's posted button set.
constexpr UINT kShowBackMessage = WM_APP + 1;
} // namespace

CFinishPage::CFinishPage() : CWizardPage(IDD_FINISH) {}

void CFinishPage::PrepareTexts() {
    summary_.clear();
    summary_ += "インストールするために必要な情報が全て集まりました。\r\n";
    summary_ += "選択した内容に問題がなければ、[インストール]をクリックしてインストールして下さい。"
                "\r\n";
}

void CFinishPage::DoDataExchange(CDataExchange& exchange) {
    exchange.Control(IDC_STARTUP, startupCheck_);
    exchange.Control(IDC_ALL_USERS, allUsersCheck_);
    exchange.Text(IDC_SUMMARY, summary_);
}

bool CFinishPage::OnSetActive() {
    PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    SetFinishText("インストール");
    // Renaming Finish hides Back and Next (Windows and Wine alike), but the welcome text
    // promises going back until "[インストール]" is pressed: Back is shown again once the
    // posted button set has been applied.
    Post(kShowBackMessage);
    OnStartupClicked();
    UpdateData(false);
    return CWizardPage::OnSetActive();
}

INT_PTR CFinishPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kShowBackMessage) {
        ShowBackButton();
        return TRUE;
    }
    return CWizardPage::WindowProc(message, wParam, lParam);
}

void CFinishPage::ShowBackButton() {
    // Only while this page is still the sheet's current one: a quick Back may have left it.
    HWND sheet = GetSheet();
    if (reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) != GetHwnd())
        return;
    CWindow back(::GetDlgItem(sheet, kSheetBackButton));
    back.Show(true);
    back.Enable(true);
}

bool CFinishPage::OnCommand(WORD notifyCode, WORD id, HWND control) {
    if (id == IDC_STARTUP && notifyCode == BN_CLICKED) {
        OnStartupClicked();
        return true;
    }
    return CWizardPage::OnCommand(notifyCode, id, control);
}

void CFinishPage::OnStartupClicked() {
    if (startupCheck_.GetCheck() == BST_UNCHECKED) {
        allUsersCheck_.SetCheck(BST_UNCHECKED);
        allUsersCheck_.Enable(false);
    } else {
        allUsersCheck_.Enable(true);
    }
}

bool CFinishPage::OnWizardFinish() {
    startup_ = startupCheck_.GetCheck() != BST_UNCHECKED;
    allUsers_ = startup_ && allUsersCheck_.GetCheck() != BST_UNCHECKED;
    InstallSettings& settings = CInstallerApp::Settings();
    settings.startupShortcut = startup_;
    settings.allUsers = allUsers_;
    // The sheet carries out the Next press at once: the status page becomes active and starts
    // the installation, while this page keeps the sheet from closing.
    PressButton(PSBTN_NEXT);
    return false;
}
