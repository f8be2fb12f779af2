/*
 * Asks user32 for a window's DPI where it exports the call; otherwise, and for the whole screen,
 * reads it from a DC.
 */
#include "winlib/WindowDpi.h"

#include "winlib/UniqueHandle.h"

namespace {

UINT DpiOfDc(HWND window) {
    UniqueWindowDc dc(::GetDC(window));
    if (!dc)
        return kDefaultDpi;
    const int dpi = ::GetDeviceCaps(dc.Get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

} // namespace

UINT GetWindowDpi(HWND window) {
    // user32 is loaded in every program with a window: looked up, nothing is loaded.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // GetDpiForWindow returns 0 for an invalid window, so that case also falls through to the
        // DC.
        if (dpi != 0)
            return dpi;
    }
    return DpiOfDc(window);
}

UINT GetSystemDpi() {
    // Given a null window, GetDC returns the screen's DC.
    return DpiOfDc(nullptr);
}
