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
};
