/*
 * Forwards to the Win32 W functions on a stored handle that it neither creates nor destroys,
 * converting window text between Shift-JIS and UTF-16 on the way.
 */
#include "winlib/CWindow.h"

#include "text/WideText.h"

#include <vector>

HWND CWindow::Detach() {
    // Gives up the handle without destroying the window; null when nothing was attached.
    HWND window = window_;
    window_ = nullptr;
    return window;
}

bool CWindow::GetText(std::string& text) const {
    text.clear();
    if (!::IsWindow(window_))
        return false;
    // The length may overstate the text, so the copy's own result is what counts.
    int length = ::GetWindowTextLengthW(window_);
    // An empty text and a failed length query both end here, as success with empty text.
    if (length <= 0)
        return true;
    // One more for the terminator: a length of 5 needs 6 elements.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    int copied = ::GetWindowTextW(window_, buffer.data(), static_cast<int>(buffer.size()));
    return ShiftJisFromWide(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0,
                            text);
}

std::string CWindow::GetText() const {
    std::string text;
    // The result is dropped, so a failure reads as an empty text.
    GetText(text);
    return text;
}

bool CWindow::SetText(const char* text) const {
    return ::SetWindowTextW(window_, WideFromShiftJis(text != nullptr ? text : "").c_str()) !=
           FALSE;
}

void CWindow::Enable(bool enable) const {
    ::EnableWindow(window_, enable ? TRUE : FALSE);
}

bool CWindow::IsEnabled() const {
    return ::IsWindowEnabled(window_) != FALSE;
}

void CWindow::Show(bool show) const {
    ::ShowWindow(window_, show ? SW_SHOW : SW_HIDE);
}

bool CWindow::IsVisible() const {
    return ::IsWindowVisible(window_) != FALSE;
}

bool CWindow::SetFocus() const {
    return ::SetFocus(window_) != nullptr;
}

void CWindow::SetFont(HFONT font, bool redraw) const {
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}

HWND CWindow::GetParent() const {
    // For a top-level popup window this is its owner.
    return ::GetParent(window_);
}

HWND CWindow::GetItem(int id) const {
    return ::GetDlgItem(window_, id);
}

LRESULT CWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(window_, message, wParam, lParam);
}

bool CWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Returns before the message is handled, so lParam must not point to the caller's locals.
    return ::PostMessageW(window_, message, wParam, lParam) != FALSE;
}
