// The first wizard page: the title and how the wizard works. It collects nothing.
#pragma once

#include "winlib/CEdit.h"
#include "winlib/CPropertyPage.h"
#include "winlib/UniqueHandle.h"

#include <string>

class CWelcomePage : public CPropertyPage {
public:
    CWelcomePage();

    // Makes the title font and the welcome text; once, before the sheet runs.
    void PrepareTexts();

    const std::string& GetWelcomeText() const { return welcomeText_; }
    HFONT GetTitleFont() const { return titleFont_.Get(); }

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override;

private:
    void OnTitleSetFocus();

    CEdit titleEdit_;
    std::string welcomeText_;
    UniqueFont titleFont_;
};
