/*
 * Turns the added page objects into page handles and passes them to PropertySheetW, with one path
 * shared by the modal and the modeless form. Pages and header flags must be set before that call,
 * which reads them once.
 */
#include "winlib/CPropertySheet.h"

#include "text/WideText.h"

#include <cstring>

CPropertySheet::CPropertySheet(const char* caption, HWND parent, UINT firstPage)
    : caption_(WideFromShiftJis(caption != nullptr ? caption : "")), parent_(parent), firstPage_(firstPage) {}

INT_PTR CPropertySheet::DoModal() {
    return Run(0);
}

HWND CPropertySheet::Create() {
    INT_PTR result = Run(PSH_MODELESS);
    // The modeless result is a window handle; 0 and -1 both become null.
    return result > 0 ? reinterpret_cast<HWND>(result) : nullptr;
}

INT_PTR CPropertySheet::Run(DWORD extraFlags) {
    std::vector<HPROPSHEETPAGE> handles;
    for (CPropertyPage* page : pages_) {
        HPROPSHEETPAGE handle = page->CreatePageHandle();
        if (handle == nullptr) {
            // Page handles that never reached PropertySheetW are still ours to destroy.
            for (HPROPSHEETPAGE made : handles)
                ::DestroyPropertySheetPage(made);
            // The same value PropertySheetW gives on failure, so callers need only one test.
            return -1;
        }
        handles.push_back(handle);
    }

    PROPSHEETHEADERW header;
    std::memset(&header, 0, sizeof(header));
    header.dwSize = sizeof(header);
    header.dwFlags = headerFlags_ | extraFlags;
    header.hwndParent = parent_;
    header.hInstance = ::GetModuleHandleW(nullptr);
    header.pszCaption = caption_.c_str();
    header.nPages = static_cast<UINT>(handles.size());
    header.nStartPage = firstPage_;
    // Read as an array of handles only while the flags lack PSH_PROPSHEETPAGE.
    header.phpage = handles.data();
    // From here on the sheet owns the page handles, whatever its result.
    return ::PropertySheetW(&header);
}
