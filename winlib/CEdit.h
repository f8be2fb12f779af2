// An edit control.
#pragma once

#include "winlib/CWindow.h"

class CEdit : public CWindow {
public:
    CEdit() = default;
    explicit CEdit(HWND window) : CWindow(window) {}

    // Selects the characters from start up to end; (0, -1) selects everything, (-1, 0) nothing.
    void SetSelection(int start, int end) const;
    int GetLineCount() const;
    int GetFirstVisibleLine() const;

    // Adds text at the end, leaving the selection and the visible lines where they were, as
    // if the whole text had been set again without scrolling. An edit lays out only the
    // changed lines this way: setting the whole text anew lays out all of it, and with a long
    // multi-line text that costs more each time (Wine's edit control is slow at it).
    // The control's text limit is lifted first; it would cut an append, not a set.
    void AppendKeepingView(const char* text) const;
};
