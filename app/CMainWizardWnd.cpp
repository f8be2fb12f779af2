/*
 * Hands caption, parent and first page unchanged to the property sheet.
 */
#include "app/CMainWizardWnd.h"

CMainWizardWnd::CMainWizardWnd(const char* caption, HWND parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {}
