/*
 * Converts between code page 932 and UTF-16 with two platform calls each way: the first asks for
 * the length, the second fills a buffer of that size. The overloads end in one working function
 * per direction, and HasShiftJisForm runs the conversion for its verdict alone.
 */
#include "WideText.h"

namespace {

const UINT kShiftJis = 932;

} // namespace

std::wstring WideFromShiftJis(const char* text) {
    if (text == nullptr || *text == '\0')
        return std::wstring();
    const int length = ::MultiByteToWideChar(kShiftJis, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(kShiftJis, 0, text, -1, &wide[0], length);
    // An input length of -1 makes the count include the terminating zero, which is cut off here:
    // "AB" reports 3 and leaves 2.
    wide.resize(static_cast<std::size_t>(length) - 1);
    return wide;
}

std::wstring WideFromShiftJis(const std::string& text) {
    return WideFromShiftJis(text.c_str());
}

bool ShiftJisFromWide(const wchar_t* wide, std::size_t length, std::string& text) {
    text.clear();
    if (wide == nullptr || length == 0)
        return true;
    // Both the count and the result, at up to two bytes a character, must fit an int: 0x3FFFFFFF
    // doubled is 0x7FFFFFFE.
    if (length > 0x3FFFFFFF)
        return false;
    // WC_NO_BEST_FIT_CHARS: without it a character such as U+00E9 would quietly become "e", and
    // a name would name another file. The default character then marks what has no form.
    BOOL lossy = FALSE;
    const int count = static_cast<int>(length);
    const int bytes = ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, count, nullptr,
                                            0, nullptr, &lossy);
    if (bytes <= 0 || lossy)
        return false;
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, count, &converted[0], bytes,
                          nullptr, &lossy);
    if (lossy)
        return false;
    // Handed over only after both passes succeeded, so text stays empty on failure.
    text.swap(converted);
    return true;
}

bool ShiftJisFromWide(const wchar_t* wide, std::string& text) {
    return ShiftJisFromWide(wide, wide == nullptr ? 0 : ::lstrlenW(wide), text);
}

bool ShiftJisFromWide(const std::wstring& wide, std::string& text) {
    return ShiftJisFromWide(wide.c_str(), wide.size(), text);
}

bool HasShiftJisForm(const std::wstring& wide) {
    std::string ignored;
    return ShiftJisFromWide(wide, ignored);
}
