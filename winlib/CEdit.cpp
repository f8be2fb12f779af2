/*
 * Wraps an edit control's selection, line and append messages.
 */
#include "winlib/CEdit.h"

#include "text/WideText.h"

#include <climits>

void CEdit::SetSelection(int start, int end) const {
    Send(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

int CEdit::GetLineCount() const {
    return static_cast<int>(Send(EM_GETLINECOUNT));
}

int CEdit::GetFirstVisibleLine() const {
    return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE));
}

void CEdit::AppendKeepingView(const char* text) const {
    DWORD start = 0, end = 0;
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    int firstLine = GetFirstVisibleLine();

    Send(EM_SETLIMITTEXT, 0);
    // Positions past the end are taken as the end.
    Send(EM_SETSEL, static_cast<WPARAM>(INT_MAX), static_cast<LPARAM>(INT_MAX));
    const std::wstring wide = WideFromShiftJis(text != nullptr ? text : "");
    // FALSE keeps the append out of the control's undo buffer.
    Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));

    // Text added at the end shifts no earlier position, so the saved range still covers the same
    // characters.
    Send(EM_SETSEL, start, static_cast<LPARAM>(end));
    int moved = GetFirstVisibleLine() - firstLine;
    if (moved != 0)
        Send(EM_LINESCROLL, 0, -moved);
}
