// Texts cross into the platform as UTF-16 converted from Shift-JIS, whatever the ANSI code page,
// and come back only when every character has a Shift-JIS form.
#include "text/WideText.h"

#include <gtest/gtest.h>

namespace {

struct RoundTripCase {
    const char* shiftJis;
    const wchar_t* wide;
};

// "ソ" and "表" end in 0x5C, "①" is one of code page 932's NEC additions.
const RoundTripCase kRoundTrips[] = {
    {"", L""},
    {"Quendo", L"Quendo"},
    {"C:\\Program Files\\Quendo", L"C:\\Program Files\\Quendo"},
    {"\x83\x5C\x83\x74\x83\x67\x95\x5C", L"\u30bd\u30d5\u30c8\u8868"},
    {"\x87\x40", L"\u2460"},
    {"\xB1\xDD", L"\uff71\uff9d"},
};

} // namespace

TEST(WideText, ShiftJisAndUtf16RoundTrip) {
    for (const RoundTripCase& sample : kRoundTrips) {
        SCOPED_TRACE(sample.shiftJis);
        EXPECT_EQ(WideFromShiftJis(sample.shiftJis), sample.wide);
        EXPECT_EQ(WideFromShiftJis(std::string(sample.shiftJis)), sample.wide);
        std::string back = "stale";
        ASSERT_TRUE(ShiftJisFromWide(sample.wide, back));
        EXPECT_EQ(back, sample.shiftJis);
        EXPECT_TRUE(HasShiftJisForm(sample.wide));
    }
}

TEST(WideText, CharactersWithoutShiftJisFormAreRefusedNotReplaced) {
    // Each would come out as "?" or as a look-alike (U+00A5 as a backslash!) under the
    // system's best-fit conversion.
    const wchar_t* const refused[] = {
        L"caf\u00e9", L"C:\\\u00a5", L"\ud55c", L"\U0001F600", L"a\u0301", L"\u2014x",
    };
    for (const wchar_t* wide : refused) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(wide)));
        std::string text = "stale";
        EXPECT_FALSE(ShiftJisFromWide(wide, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(HasShiftJisForm(wide));
    }
}

TEST(WideText, LengthLimitedConversionStopsAtTheLength) {
    std::string text;
    ASSERT_TRUE(ShiftJisFromWide(L"\u8868abc", 2, text));
    EXPECT_EQ(text, "\x95\x5C" "a");
    ASSERT_TRUE(ShiftJisFromWide(static_cast<const wchar_t*>(nullptr), text));
    EXPECT_TRUE(text.empty());
}
