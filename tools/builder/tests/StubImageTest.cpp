// The stub checks: a payload may only follow a program whose image ends at the end of the file,
// on a 4096-byte boundary, and which does not hold the separator itself.
#include "BuilderTestSupport.h"
#include "StubImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using builder_test::MakeFakeStub;
using builder_test::Put;
using builder_test::Separator;

// A well-formed stub passes; each way of breaking it is refused with a reason that says what is
// wrong.
TEST(StubImage, RefusesStubsThatCannotCarryAPayload) {
    struct Case {
        const char* what;
        std::vector<unsigned char> stub;
        const char* reason; // part of the message; "" for a good stub
    };
    std::vector<unsigned char> notPe = MakeFakeStub(16384, 16384);
    notPe[0] = 'X';
    std::vector<unsigned char> badSignature = MakeFakeStub(16384, 16384);
    badSignature[0x81] = 'X';
    std::vector<unsigned char> headerOutside = MakeFakeStub(16384, 16384);
    Put(headerOutside, 0x3C, 0xFFFFFFF0u, 4);
    std::vector<unsigned char> holdsSeparator = MakeFakeStub(16384, 16384);
    const std::vector<unsigned char> separator = Separator();
    std::copy(separator.begin(), separator.end(), holdsSeparator.begin() + 9000);
    std::vector<unsigned char> installer = MakeFakeStub(16384, 16384);
    installer.insert(installer.end(), separator.begin(), separator.end());
    installer.insert(installer.end(), {'M', 'C', 'F', 0, 2, 0, 0, 4});

    const Case cases[] = {
        {"good", MakeFakeStub(16384, 16384), ""},
        {"smallest", MakeFakeStub(12288, 12288), ""},
        {"too short for headers", std::vector<unsigned char>(40, 'M'), "not a Windows program"},
        {"no MZ", notPe, "not a Windows program"},
        {"no PE signature", badSignature, "not a Windows program"},
        {"PE header outside the file", headerOutside, "not a Windows program"},
        {"size not a multiple of 4096", MakeFakeStub(16384 + 512, 16384 + 512),
         "not a multiple of 4096"},
        {"bytes behind the image", MakeFakeStub(20480, 16384),
         "image ends at 16384 but the file is 20480 bytes"},
        {"cut off", MakeFakeStub(16384, 20480), "the file is cut off"},
        {"separator inside", holdsSeparator, "separator at offset 9000"},
        {"a finished installer", installer, "separator at offset 16384"},
    };
    for (const Case& c : cases) {
        const std::string problem = CheckStubImage(c.stub);
        if (std::string(c.reason).empty())
            EXPECT_EQ(problem, "") << c.what;
        else
            EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    }
}

// The separator search finds the first occurrence anywhere, also across 4096-byte boundaries,
// which the installer's own chunked search would miss.
TEST(StubImage, FindsTheFirstSeparatorAnywhere) {
    const std::vector<unsigned char> separator = Separator();
    std::vector<unsigned char> data(3 * 4096, 'x');
    EXPECT_EQ(FindSeparator(data), data.size());
    std::copy(separator.begin(), separator.end(), data.begin() + 8190);
    std::copy(separator.begin(), separator.end(), data.begin() + 10000);
    EXPECT_EQ(FindSeparator(data), 8190u);
}

} // namespace
