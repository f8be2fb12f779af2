#include "QuendoCore.h"

#include "winlib/UniqueHandle.h"

#include <string>

namespace {

const char kVersion[] = "1.0.0";

} // namespace

QUENDOCORE_API const char* QuendoCoreVersion() {
    return kVersion;
}

QUENDOCORE_API void QuendoCoreDrawGreeting(HDC dc, const RECT* area) {
    // A Shift-JIS face by name; Windows (and Wine) substitute another Japanese font when it is
    // missing, as long as the character set asks for Shift-JIS.
    UniqueFont font(::CreateFontA(-24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, "MS UI Gothic"));
    HGDIOBJ previous = ::SelectObject(dc, font ? font.Get() : ::GetStockObject(DEFAULT_GUI_FONT));
    const std::string text =
        std::string("こんにちは。Quendo へようこそ。\r\nQuendoCore バージョン ") + kVersion;
    RECT box = *area;
    RECT measured = box;
    ::DrawTextA(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    // DrawTextA centres lines horizontally only; shift the block down to centre it vertically.
    const LONG height = measured.bottom - measured.top;
    box.top += (box.bottom - box.top - height) / 2;
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK);
    ::SelectObject(dc, previous);
}
