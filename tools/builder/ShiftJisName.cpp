#include "ShiftJisName.h"

#if defined(_WIN32)
#include "text/WideText.h"
#else
#include <iconv.h>

#include <cerrno>
#endif

#include <vector>

namespace {

#if !defined(_WIN32)

// One whole conversion with iconv. False when the input holds a sequence that the target
// encoding cannot express or that is not valid in the source encoding.
bool Convert(const char* to, const char* from, const std::string& input, std::string& output) {
    iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> buffer(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    // glibc counts characters it converted "irreversibly" (best fit) in the result; a name must
    // convert exactly or not at all.
    if (result != 0 || inLeft != 0)
        return false;
    output.assign(buffer.data(), out);
    return true;
}

#endif

} // namespace

bool ToShiftJisName(const std::filesystem::path& component, std::string& shiftJis) {
    std::string converted;
#if defined(_WIN32)
    const std::wstring& wide = component.native();
    if (!ShiftJisFromWide(wide, converted) || WideFromShiftJis(converted) != wide)
        return false;
#else
    // Code page 932 maps some characters one way only: WAVE DASH (U+301C) becomes 81 60, which
    // Windows reads back as FULLWIDTH TILDE (U+FF5E). Only a name that survives the round trip
    // is installed under the name it has on the disk.
    const std::string& utf8 = component.native();
    std::string back;
    if (!Convert("CP932", "UTF-8", utf8, converted) ||
        !Convert("UTF-8", "CP932", converted, back) || back != utf8)
        return false;
#endif
    shiftJis = converted;
    return true;
}

std::string ToDisplayName(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::wstring& wide = path.native();
    if (wide.empty())
        return std::string();
    // Unpaired surrogates, which Windows allows in names, come out as U+FFFD.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return "?";
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length,
                          nullptr, nullptr);
    return utf8;
#else
    return path.native();
#endif
}
