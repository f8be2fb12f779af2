// One pass of dialog data exchange: between a page's members and its controls, in the direction
// the pass was made for. A page lists its bindings once, in DoDataExchange, and the same list
// serves both directions.
#pragma once

#include "winlib/CWindow.h"

#include <string>

class CDataExchange {
public:
    // saveAndValidate: true takes the controls' contents into the members, false puts the
    // members into the controls.
    CDataExchange(HWND dialog, bool saveAndValidate)
        : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

    bool IsSaving() const { return saveAndValidate_; }

    // Text binding: the window text of control id <-> value. A window text that Shift-JIS
    // cannot hold is not taken: value keeps what it held.
    void Text(int id, std::string& value);
    // Control binding: attaches the wrapper to control id (both directions; it stays attached).
    void Control(int id, CWindow& control);

    // True when a binding named a control that the dialog does not have. The exchange goes on
    // with the other bindings.
    bool Failed() const { return failed_; }

private:
    HWND Item(int id);

    HWND dialog_;
    bool saveAndValidate_;
    bool failed_ = false;
};
