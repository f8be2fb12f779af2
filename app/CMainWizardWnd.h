// The installer's wizard sheet: a property sheet with nothing of its own. The caption and the
// wizard mode are given by start-up.
#pragma once

#include "winlib/CPropertySheet.h"

class CMainWizardWnd : public CPropertySheet {
public:
    CMainWizardWnd(const char* caption, HWND parent = nullptr, UINT firstPage = 0);
};
