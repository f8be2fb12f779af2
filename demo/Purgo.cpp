// Purgo.exe: stands in for the Quendo application's uninstaller, which is a program of its own
// and not part of the installer. It only says what it is; it removes nothing.
// UniqueHandle.h names LPITEMIDLIST, which <windows.h> alone does not declare.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <windows.h>

namespace {

const char kWindowClass[] = "PurgoDemoWindow";

// The font must outlive its selection into dc: the previous object is selected back before
// UniqueFont goes out of scope, because GDI does not delete a font that is still selected.
void DrawNotice(HDC dc, const RECT& client) {
    // A negative height asks for 20 units of character height, without the internal leading that a
    // positive value would include.
    UniqueFont font(::CreateFontA(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, "MS UI Gothic"));
    HGDIOBJ previous = ::SelectObject(dc, font ? font.Get() : ::GetStockObject(DEFAULT_GUI_FONT));
    RECT box = client;
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, "これは Quendo のアンインストーラーのサンプルです。\r\n何も削除しません。", -1,
                &box, DT_CENTER | DT_WORDBREAK);
    ::SelectObject(dc, previous);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        RECT client;
        ::GetClientRect(window, &client);
        // DT_CENTER centres each line only horizontally, so the gap above the text comes from this
        // offset.
        client.top += 40;
        DrawNotice(dc, client);
        ::EndPaint(window, &paint);
        return 0;
    }
    // Reached after WM_CLOSE, whose default handling destroys the window; the quit message then
    // ends the loop in WinMain with exit code 0.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // A class brush given as a system colour is the colour index plus one, so that index 0 differs
    // from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassA(&windowClass))
        return 1;

    HWND window = ::CreateWindowA(kWindowClass, "Quendo アンインストーラー (サンプル)",
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 200,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);

    MSG message;
    // Comparing with > 0 stops on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
