#include "pages/CWizardPage.h"

#include "res/resource.h"
#include "winlib/LoadBitmapForDpi.h"
#include "winlib/WindowDpi.h"

#include <utility>

CWizardPage::CWizardPage(UINT templateId) : CPropertyPage(templateId), pictureDpi_(kDefaultDpi) {}

bool CWizardPage::OnInitDialog() {
    const bool result = CPropertyPage::OnInitDialog();
    // The control has just loaded the template's bitmap, drawn for 96 DPI.
    picture_.Attach(CBitmapStatic::FindIn(GetHwnd()));
    pictureDpi_ = kDefaultDpi;
    ApplyDpi(GetWindowDpi(GetHwnd()));
    return result;
}

void CWizardPage::OnDpiChanged(UINT dpi) {
    ApplyDpi(dpi);
}

void CWizardPage::ApplyDpi(UINT dpi) {
    if (!picture_.IsAttached() || dpi == pictureDpi_)
        return;
    UniqueBitmap picture = LoadBitmapForDpi(::GetModuleHandleW(nullptr), IDB_WIZARD, dpi);
    // Without memory for it the picture stays as it is: smaller, but the page works.
    if (!picture)
        return;
    picture_.SetBitmap(std::move(picture));
    pictureDpi_ = dpi;
}
