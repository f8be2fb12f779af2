/*
 * Drives a property sheet from the thread that owns it, so nothing moves unless these helpers
 * pump: PumpUntil alternates its condition with PumpMessages, and PressSheetButton pumps after the
 * press. Window text passes through UTF-16 both ways.
 */
#include "SheetTestSupport.h"

#include "text/WideText.h"

#include <commctrl.h>
#include <prsht.h>

#include <string>

void PumpMessages(HWND sheet) {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A message handled earlier in this loop may have destroyed the sheet, hence the check
        // each time. What the sheet's dialog handling took must not be dispatched again.
        if (sheet != nullptr && ::IsWindow(sheet) &&
            ::SendMessageA(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message)))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

bool PumpUntil(const std::function<bool()>& done, HWND sheet, DWORD milliseconds) {
    DWORD start = ::GetTickCount();
    while (!done()) {
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        if (::GetTickCount() - start > milliseconds)
            return done();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages(sheet);
    }
    return true;
}

void PressSheetButton(HWND sheet, int button) {
    ::SendMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    PumpMessages(sheet);
}

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

bool IsUsable(HWND window) {
    return window != nullptr && ::IsWindowVisible(window) && ::IsWindowEnabled(window);
}

std::string WindowText(HWND window) {
    int length = ::GetWindowTextLengthW(window);
    // One more character for the terminating null, which the resize below drops.
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(window, &wide[0], length + 1);
    wide.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    std::string text;
    if (!ShiftJisFromWide(wide, text))
        return "<no Shift-JIS form>";
    return text;
}

bool SetWindowShiftJis(HWND window, const std::string& text) {
    return ::SetWindowTextW(window, WideFromShiftJis(text).c_str()) != FALSE;
}
