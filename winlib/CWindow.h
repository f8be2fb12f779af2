// A window handle with the few operations the pages need. The wrapper does not own the window:
// dialogs and their controls are destroyed by their parents.
#pragma once

#include <windows.h>

#include <string>

class CWindow {
public:
    CWindow() = default;
    explicit CWindow(HWND window) : window_(window) {}
    virtual ~CWindow() = default;

    void Attach(HWND window) { window_ = window; }
    HWND Detach();
    HWND GetHwnd() const { return window_; }
    bool IsAttached() const { return window_ != nullptr; }

    // The whole window text in Shift-JIS, read and set through the W functions whatever the
    // system's code page. False, with text empty, when the window is gone or the text holds a
    // character that Shift-JIS has no form for (a Unicode window can take any).
    bool GetText(std::string& text) const;
    std::string GetText() const;
    bool SetText(const char* text) const;
    bool SetText(const std::string& text) const { return SetText(text.c_str()); }

    void Enable(bool enable) const;
    bool IsEnabled() const;
    void Show(bool show) const;
    bool IsVisible() const;
    bool SetFocus() const;
    void SetFont(HFONT font, bool redraw) const;

    HWND GetParent() const;
    HWND GetItem(int id) const;

    // Through the W functions: a message that carries text carries UTF-16.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
    HWND window_ = nullptr;
};
