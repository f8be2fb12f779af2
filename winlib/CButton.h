// A button: push button, check box or radio button.
#pragma once

#include "winlib/CWindow.h"

class CButton : public CWindow {
public:
    CButton() = default;
    explicit CButton(HWND window) : CWindow(window) {}

    // BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2).
    int GetCheck() const;
    void SetCheck(int state) const;
    // Clicks the button as the user would: the button changes its state (automatic check boxes
    // and radio buttons) and notifies its parent with BN_CLICKED.
    void Click() const;
};
