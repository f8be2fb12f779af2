// The second wizard page: the licence terms. Next is offered only while "同意する" is chosen,
// and every entry starts again at "同意しない". The choice is kept nowhere else.
#pragma once

#include "pages/CWizardPage.h"

#include <string>

class CLicencePage : public CWizardPage {
public:
    CLicencePage();

    // Builds the licence text; once, before the sheet runs.
    void PrepareTexts();

    const std::string& GetLicenceText() const { return licenceText_; }

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    bool OnSetActive() override;
    bool OnCommand(WORD notifyCode, WORD id, HWND control) override;

private:
    void OnAgreementClicked();

    std::string licenceText_;
};
