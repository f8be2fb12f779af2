/*
 * Swaps the picture a static control shows while tracking which bitmaps the program must delete,
 * and finds such a control among a parent's direct children.
 */
#include "winlib/CBitmapStatic.h"

#include <utility>

void CBitmapStatic::SetBitmap(UniqueBitmap bitmap) {
    const auto previous = reinterpret_cast<HBITMAP>(
        Send(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.Get())));
    // The template's bitmap, which the control no longer deletes once it has been replaced.
    UniqueBitmap released(previous != bitmap_.Get() && previous != bitmap.Get() ? previous
                                                                                : nullptr);
    // Assigned only after the control has switched pictures: this deletes the bitmap held before.
    bitmap_ = std::move(bitmap);
}

HBITMAP CBitmapStatic::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(Send(STM_GETIMAGE, IMAGE_BITMAP, 0));
}

HWND CBitmapStatic::FindIn(HWND parent) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[8] = {};
        // The buffer holds 7 characters, so a longer class name is cut to 7 and cannot pass for
        // the 6 of "Static".
        if (::GetClassNameW(child, className, 8) == 6 && ::lstrcmpiW(className, L"Static") == 0 &&
            (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    }
    return nullptr;
}
