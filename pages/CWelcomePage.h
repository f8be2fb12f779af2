// The first wizard page: the title and how the wizard works. It collects nothing.
#pragma once

#include "pages/CWizardPage.h"
#include "winlib/CEdit.h"
#include "winlib/UniqueHandle.h"

#include <string>

class CWelcomePage : public CWizardPage {
public:
    CWelcomePage();

    // Makes the title font (for the screen's DPI) and the welcome text; once, before the sheet
    // runs.
    void PrepareTexts();

    const std::string& GetWelcomeText() const { return welcomeText_; }
    HFONT GetTitleFont() const { return titleFont_.Get(); }

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override;
    // The title font follows the page's DPI: 24 pixels high at 96 DPI.
    void ApplyDpi(UINT dpi) override;

private:
    static UniqueFont MakeTitleFont(UINT dpi);
    void OnTitleSetFocus();

    CEdit titleEdit_;
    std::string welcomeText_;
    UniqueFont titleFont_;
    UINT titleFontDpi_ = 0; // the DPI titleFont_ is made for
};
