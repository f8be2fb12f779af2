#include "winlib/CPropertyPage.h"

#include "text/WideText.h"
#include "winlib/WindowDpi.h"

#include <cstring>

namespace {
// WM_DPICHANGED_AFTERPARENT (Windows 10 1703), which the headers give only to programs that
// require Windows 10: sent to every child window once its top-level window has taken a new DPI.
constexpr UINT kWmDpiChangedAfterParent = 0x02E3;
} // namespace

CPropertyPage::CPropertyPage(UINT templateId) : templateId_(templateId) {
    std::memset(&page_, 0, sizeof(page_));
    page_.dwSize = sizeof(page_);
    page_.dwFlags = PSP_DEFAULT;
    page_.hInstance = ::GetModuleHandleW(nullptr);
    page_.pszTemplate = MAKEINTRESOURCEW(templateId);
    page_.pfnDlgProc = DialogProcedure;
    page_.lParam = reinterpret_cast<LPARAM>(this);
}

HPROPSHEETPAGE CPropertyPage::CreatePageHandle() {
    // The W form makes the page a Unicode dialog: its template's UTF-16 texts reach the controls
    // unchanged. Through the A form the system would take them through the ANSI code page, and
    // under any other than 932 the Japanese would be lost.
    return ::CreatePropertySheetPageW(&page_);
}

bool CPropertyPage::UpdateData(bool saveAndValidate) {
    if (!::IsWindow(GetHwnd()))
        return false;
    CDataExchange exchange(GetHwnd(), saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

void CPropertyPage::PostWizardButtons(DWORD flags) const {
    ::PostMessageW(GetSheet(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CPropertyPage::SetFinishText(const char* text) const {
    const std::wstring wide = WideFromShiftJis(text != nullptr ? text : "");
    ::SendMessageW(GetSheet(), PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void CPropertyPage::PressButton(int button) const {
    ::SendMessageW(GetSheet(), PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

void CPropertyPage::DoDataExchange(CDataExchange&) {}

bool CPropertyPage::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool CPropertyPage::OnSetActive() {
    return true;
}

bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

LRESULT CPropertyPage::OnWizardBack() {
    return 0;
}

LRESULT CPropertyPage::OnWizardNext() {
    return 0;
}

bool CPropertyPage::OnWizardFinish() {
    return true;
}

bool CPropertyPage::OnQueryCancel() {
    return true;
}

void CPropertyPage::OnDpiChanged(UINT) {}

bool CPropertyPage::OnCommand(WORD, WORD, HWND) {
    return false;
}

INT_PTR CPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
        return OnCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                         : FALSE;
    case kWmDpiChangedAfterParent:
        // Whatever the system does for the new DPI (lay the page out anew, give every control
        // the dialog's new font) it does around this message, partly after this procedure has
        // returned: the page's own sizes are remade from the queue, once all of it is done.
        Post(kDpiChangedMessage, 0, 0);
        return FALSE;
    case kDpiChangedMessage:
        OnDpiChanged(wParam != 0 ? static_cast<UINT>(wParam) : GetWindowDpi(GetHwnd()));
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CPropertyPage::OnNotify(const NMHDR& header) {
    // Each PSN_* code has its own convention for DWLP_MSGRESULT; they are translated here once
    // so that the overridables can speak in plain terms.
    LRESULT result;
    switch (header.code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_WIZBACK:
        result = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        result = OnWizardFinish() ? FALSE : TRUE;
        break;
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
        break;
    default:
        return FALSE;
    }
    ::SetWindowLongPtrW(GetHwnd(), DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK CPropertyPage::DialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    CPropertyPage* page;
    if (message == WM_INITDIALOG) {
        // lParam is the sheet's copy of the PROPSHEETPAGE; its lParam is the page object.
        page = reinterpret_cast<CPropertyPage*>(
            reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->Attach(dialog);
    } else {
        page = reinterpret_cast<CPropertyPage*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) have no page yet.
    if (page == nullptr)
        return FALSE;

    INT_PTR result = FALSE;
    try {
        result = page->WindowProc(message, wParam, lParam);
    } catch (...) {
        // A failure in a handler (out of memory) must not unwind through the system's dialog
        // code: the message gets its default handling instead.
        result = FALSE;
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, 0);
        page->Detach();
    }
    return result;
}
