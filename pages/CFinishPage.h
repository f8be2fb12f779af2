// The fourth wizard page, the last before anything is installed: the two start-up shortcut
// choices, and the Finish button renamed "インストール", which stores the choices and moves on
// to the status page instead of closing the sheet.
#pragma once

#include "pages/CWizardPage.h"
#include "winlib/CButton.h"

#include <string>

class CFinishPage : public CWizardPage {
public:
    CFinishPage();

    // Builds the summary text; once, before the sheet runs.
    void PrepareTexts();

    bool GetStartupChoice() const { return startup_; }
    bool GetAllUsersChoice() const { return allUsers_; }
    const std::string& GetSummary() const { return summary_; }

    INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    bool OnWizardFinish() override;
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override;

private:
    void OnStartupClicked();
    void ShowBackButton();

    bool startup_ = false;
    bool allUsers_ = false;
    CButton startupCheck_;
    CButton allUsersCheck_;
    std::string summary_;
};
