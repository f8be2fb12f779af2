// A property sheet over PropertySheetW: the pages are added in order and made when the sheet
// runs. PSH_WIZARD in the header flags makes it a wizard. The caption is Shift-JIS.
#pragma once

#include "winlib/CPropertyPage.h"

#include <prsht.h>
#include <windows.h>

#include <string>
#include <vector>

class CPropertySheet {
public:
    CPropertySheet(const char* caption, HWND parent = nullptr, UINT firstPage = 0);
    virtual ~CPropertySheet() = default;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    // PSH_* flags, read when the sheet runs.
    DWORD GetHeaderFlags() const { return headerFlags_; }
    void SetHeaderFlags(DWORD flags) { headerFlags_ = flags; }

    // The sheet does not own its pages; they must outlive it.
    void AddPage(CPropertyPage* page) { pages_.push_back(page); }
    std::size_t GetPageCount() const { return pages_.size(); }

    // Runs the sheet modally and returns PropertySheetW's result: greater than 0 after OK or
    // Finish, 0 after Cancel, -1 when the sheet could not be made.
    INT_PTR DoModal();
    // Makes the sheet modeless and returns its window, or null. The caller's message loop must
    // pass messages through PSM_ISDIALOGMESSAGE and destroy the window once
    // PSM_GETCURRENTPAGEHWND returns null (after Finish or Cancel).
    HWND Create();

private:
    INT_PTR Run(DWORD extraFlags);

    std::wstring caption_;
    HWND parent_;
    UINT firstPage_;
    DWORD headerFlags_ = PSH_DEFAULT;
    std::vector<CPropertyPage*> pages_;
};
