// A static control that shows a bitmap (SS_BITMAP), such as a dialog template's picture.
//
// The control loads the template's bitmap itself and deletes it when it is destroyed, but only
// until it is first given another one (STM_SETIMAGE): from then on every bitmap it has shown
// is the program's to delete, the template's included. This class keeps that bookkeeping: the
// bitmap it gives is owned here as long as it is shown, and the one it replaces is deleted.
#pragma once

#include "winlib/CWindow.h"
#include "winlib/UniqueHandle.h"

class CBitmapStatic : public CWindow {
public:
    CBitmapStatic() = default;
    explicit CBitmapStatic(HWND window) : CWindow(window) {}

    // Shows bitmap in place of the one shown; the control takes its size (its top-left corner
    // stays). A 24-bit bitmap is shown as it is; a 32-bit one with alpha values the control
    // would copy, and the copy would not be owned here.
    void SetBitmap(UniqueBitmap bitmap);
    HBITMAP GetBitmap() const;

    // The first child of parent that is a static control showing a bitmap, or null.
    static HWND FindIn(HWND parent);

private:
    UniqueBitmap bitmap_;
};
