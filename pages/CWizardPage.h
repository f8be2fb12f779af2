// What the five wizard pages share: the wizard picture (bitmap IDB_WIZARD in a static control of
// each template) kept sharp at the DPI of the page's monitor.
//
// The template's picture is drawn for 96 DPI. At another DPI the page's dialog units grow with
// the DPI but a bitmap does not: the page shows the picture resampled to its size scaled for
// the DPI instead, when the page is made and whenever its DPI changes. At 96 DPI the template's
// own bitmap stays as it is.
#pragma once

#include "winlib/CBitmapStatic.h"
#include "winlib/CPropertyPage.h"

class CWizardPage : public CPropertyPage {
public:
    explicit CWizardPage(UINT templateId);

    HWND GetPicture() const { return picture_.GetHwnd(); }

protected:
    bool OnInitDialog() override;
    void OnDpiChanged(UINT dpi) override;

    // Makes what the page draws in pixels fit dpi: the picture here, more in a page that has
    // more. Called when the page is made and whenever its DPI changes.
    virtual void ApplyDpi(UINT dpi);

private:
    CBitmapStatic picture_;
    UINT pictureDpi_; // the DPI the shown picture is made for
};
