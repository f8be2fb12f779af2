// The parameter store: declaration checks and their error texts, setting a list, the choice of
// the file path, and the exact bytes the Windows private-profile writer leaves in the INI file.
#include "params/CParamFile.h"

#include "app/CModulePath.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "support/FakeCurrentDirectory.h"
#include "support/JapaneseRecord.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return "<missing>";
    return bytes;
}

// The store's default file for this test program, worked out from the loader's record of it
// rather than from the command line: its folder, "\" and "win_tests.ini".
std::string DefaultFileForThisProgram() {
    std::string full;
    ModuleFilePath(nullptr, full);
    return full.substr(0, full.find_last_of('\\')) + "\\win_tests.ini";
}

// ---------------------------------------------------------------------------------------------
// Declaration

struct AddCase {
    const char* name;
    const char* section;
    const char* key;
    int type;
    const char* defaultText;
    std::int32_t defaultInt;
    std::int32_t lowerLimit;
    std::int32_t upperLimit;
    int code; // 0: accepted
    const char* errorText;
};

void PrintTo(const AddCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string k31(31, 's');
const std::string k32(32, 's');
const std::string k4095(4095, 'd');
const std::string k4096(4096, 'd');

class AddParameterCases : public testing::TestWithParam<AddCase> {};

TEST_P(AddParameterCases, FirstFailingCheckDecides) {
    // A declaration is accepted, or refused with the code and text of the first check it fails,
    // on a store that already holds Installed/FileOrFolder.
    const AddCase& c = GetParam();
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));

    const bool added = store.AddParameter(c.section, c.key, c.type, c.defaultText, c.defaultInt,
                                          c.lowerLimit, c.upperLimit);
    if (c.code == 0) {
        EXPECT_TRUE(added);
        ASSERT_EQ(store.GetParameterCount(), 2u);
        EXPECT_EQ(store.GetLastErrorCode(), 0);
        EXPECT_EQ(store.GetErrorMessage(), "");
        EXPECT_EQ(store.FindParameter(c.section, c.key), 1);
    } else {
        EXPECT_FALSE(added);
        EXPECT_EQ(store.GetParameterCount(), 1u);
        EXPECT_EQ(store.GetLastErrorCode(), c.code);
        EXPECT_EQ(store.GetErrorMessage(), c.errorText);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, AddParameterCases,
    testing::Values(
        AddCase{"Section31", k31.c_str(), "Key", 1, "", 0, 0, 10, 0, ""},
        AddCase{"Section32", k32.c_str(), "Key", 1, "", 0, 0, 10, 6,
                "Over Section Length(AddParameter)"},
        AddCase{"AbsentSection", nullptr, "Key", 1, "", 0, 0, 10, 6,
                "Over Section Length(AddParameter)"},
        AddCase{"SectionAndKeyTooLong", k32.c_str(), k32.c_str(), 1, "", 0, 0, 10, 6,
                "Over Section Length(AddParameter)"},
        AddCase{"Key31", "Section", k31.c_str(), 2, "", 0, 0, 10, 0, ""},
        AddCase{"Key32", "Section", k32.c_str(), 2, "", 0, 0, 10, 7,
                "Over Key Length(AddParameter)"},
        AddCase{"AbsentKey", "Section", nullptr, 2, "", 0, 0, 10, 7,
                "Over Key Length(AddParameter)"},
        AddCase{"EmptySectionAndKey", "", "", 4, "", 0, 0, 0, 0, ""},
        // The type is checked before the default text, and before the limits.
        AddCase{"Type0BeforeDefaultText", "Section", "Key", 0, nullptr, 0, 5, 4, 13,
                "Illegal Parameter Type(AddParameter)"},
        AddCase{"Type5BeforeDefaultText", "Section", "Key", 5, nullptr, 0, 5, 4, 13,
                "Illegal Parameter Type(AddParameter)"},
        AddCase{"AbsentDefaultText", "Section", "Key", 3, nullptr, 0, 0, 10, 8,
                "Over Default Value Length(AddParameter)"},
        AddCase{"DefaultText4095", "Section", "Key", 1, k4095.c_str(), 0, 0, 5000, 0, ""},
        AddCase{"DefaultText4096", "Section", "Key", 1, k4096.c_str(), 0, 0, 5000, 8,
                "Over Default Value Length(AddParameter)"},
        // Sections and keys collide without regard to letter case; the duplicate check comes
        // before the limits.
        AddCase{"SameNameTwice", "Installed", "FileOrFolder", 3, "", 0, 5, 4, 10,
                "Already Added Parameter(AddParameter)"},
        AddCase{"SameNameOtherCase", "INSTALLED", "fileorfolder", 3, "", 0, 0, 260, 10,
                "Already Added Parameter(AddParameter)"},
        AddCase{"SameKeyOtherSection", "Other", "FileOrFolder", 3, "", 0, 0, 260, 0, ""},
        // Limits 5 and 4 are refused before any check by type, even where the default would
        // also disagree with them.
        AddCase{"Limits54String", "Section", "Key", 1, "abcdefgh", 0, 5, 4, 11,
                "Not Agree Limiter(AddParameter)"},
        AddCase{"Limits54Int", "Section", "Key", 2, "", 99, 5, 4, 11,
                "Not Agree Limiter(AddParameter)"},
        AddCase{"Limits54StringList", "Section", "Key", 3, "", 0, 5, 4, 11,
                "Not Agree Limiter(AddParameter)"},
        AddCase{"Limits54IntList", "Section", "Key", 4, "", 0, 5, 4, 11,
                "Not Agree Limiter(AddParameter)"},
        // A string's limits bound the length of its default text in bytes.
        AddCase{"StringTooLongForLimits", "Section", "Key", 1, "abc", 0, 0, 2, 12,
                "Not Agree Limiter and Default Value(AddParameter)"},
        AddCase{"StringTooShortForLimits", "Section", "Key", 1, "abc", 0, 4, 10, 12,
                "Not Agree Limiter and Default Value(AddParameter)"},
        AddCase{"StringExactlyAtLimits", "Section", "Key", 1, "abc", 0, 3, 3, 0, ""},
        AddCase{"StringLengthInBytes", "Section", "Key", 1, "表示", 0, 4, 4, 0, ""},
        AddCase{"StringNegativeLower", "Section", "Key", 1, "abc", 0, -1, 10, 11,
                "Not Agree Limiter(AddParameter)"},
        AddCase{"IntAboveLimits", "Section", "Key", 2, "", 5, 0, 4, 12,
                "Not Agree Limiter and Default Value(AddParameter)"},
        AddCase{"IntAtUpperLimit", "Section", "Key", 2, "", 5, -10, 5, 0, ""},
        AddCase{"IntBelowNegativeLimit", "Section", "Key", 2, "", -11, -10, 5, 12,
                "Not Agree Limiter and Default Value(AddParameter)"},
        AddCase{"StringListNegativeLower", "Section", "Key", 3, "", 0, -1, 10, 11,
                "Not Agree Limiter(AddParameter)"},
        AddCase{"IntListNegativeLimits", "Section", "Key", 4, "", 0, -5, 5, 0, ""},
        // The list types do not compare their default with the limits.
        AddCase{"StringListIgnoresDefault", "Section", "Key", 3, "abcdef", 0, 0, 2, 0, ""}),
    [](const testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST(ParamFile, CaseIsIgnoredOnlyForWholeCharacters) {
    // Full-width letters match their other case, but a double-byte character whose trail byte
    // is an ASCII letter is not lower-cased: ア (83 41) and ヂ (83 61) are different keys.
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddParameter("Ｓｅｃ", "ア", 2, "", 0, 0, 0));
    EXPECT_TRUE(store.AddParameter("Ｓｅｃ", "ヂ", 2, "", 0, 0, 0));
    EXPECT_EQ(store.FindParameter("ｓＥＣ", "ア"), 0);
    EXPECT_EQ(store.FindParameter("ｓＥＣ", "ヂ"), 1);
    EXPECT_FALSE(store.AddParameter("ＳＥＣ", "ア", 2, "", 0, 0, 0));
    EXPECT_EQ(store.GetLastErrorCode(), 10);
}

TEST(ParamFile, HoldsAtMost256Parameters) {
    // The 256th declaration is accepted and the 257th is refused with code 9.
    CParamFile store("UinstInf.ini");
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(store.AddParameter("S", ("K" + std::to_string(i)).c_str(), 2, "", 0, 0, 0));
    EXPECT_TRUE(store.AddParameter("S", "K255", 2, "", 0, 0, 0));
    EXPECT_EQ(store.GetLastErrorCode(), 0);
    EXPECT_FALSE(store.AddParameter("S", "K256", 2, "", 0, 0, 0));
    EXPECT_EQ(store.GetLastErrorCode(), 9);
    EXPECT_EQ(store.GetErrorMessage(), "Over MAX Parameter Count(AddParameter)");
    EXPECT_EQ(store.GetParameterCount(), 256u);
    EXPECT_EQ(store.FindParameter("S", "K256"), -1);
}

TEST(ParamFile, ArrayParameterStartsEmpty) {
    // The engine's declaration gives one string-list entry with empty lists, "" and 0 as
    // defaults and the limits as given.
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_EQ(store.GetParameterCount(), 1u);
    const ParamEntry& entry = *store.GetParameter(0);
    EXPECT_EQ(entry.section, "Installed");
    EXPECT_EQ(entry.key, "FileOrFolder");
    EXPECT_EQ(entry.type, ParamStringArray);
    EXPECT_TRUE(entry.stringValues.empty());
    EXPECT_TRUE(entry.intValues.empty());
    EXPECT_EQ(entry.defaultText, "");
    EXPECT_EQ(entry.defaultInt, 0);
    EXPECT_EQ(entry.lowerLimit, 0);
    EXPECT_EQ(entry.upperLimit, 260);

    ASSERT_TRUE(store.AddArrayParameter("Installed", "Sizes", false, -5, 5));
    EXPECT_EQ(store.GetParameter(1)->type, ParamIntArray);
    EXPECT_EQ(store.GetParameter(2), nullptr);
}

TEST(ParamFile, SingleValuesStartAsTheirDefault) {
    // A string or integer parameter holds its default in the first element of both lists.
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddParameter("S", "Name", 1, "abc", 7, 0, 10));
    ASSERT_TRUE(store.AddParameter("S", "Number", 2, "xy", 7, 0, 10));
    for (std::size_t i = 0; i < 2; ++i) {
        const ParamEntry& entry = *store.GetParameter(i);
        EXPECT_EQ(entry.stringValues, Strings{entry.defaultText});
        EXPECT_EQ(entry.intValues, std::vector<std::int32_t>{7});
    }
}

// ---------------------------------------------------------------------------------------------
// Setting a list, and the error text

TEST(ParamFile, SetStrParamValueReplacesAStringList) {
    // A declared string list takes a copy of the given list, found without regard to case; an
    // empty list is accepted.
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    EXPECT_TRUE(store.SetStrParamValue("installed", "FILEORFOLDER", {"a", "b"}));
    EXPECT_EQ(store.GetParameter(0)->stringValues, (Strings{"a", "b"}));
    EXPECT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder", {}));
    EXPECT_TRUE(store.GetParameter(0)->stringValues.empty());
    EXPECT_EQ(store.GetLastErrorCode(), 0);
}

struct SetCase {
    const char* name;
    const char* section;
    const char* key;
    int code;
    const char* errorText;
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name;
}

class SetStrParamValueRefusals : public testing::TestWithParam<SetCase> {};

TEST_P(SetStrParamValueRefusals, LeaveTheValuesAlone) {
    // Setting a pair that is not a declared string list is refused and changes no value.
    const SetCase& c = GetParam();
    CParamFile store("UinstInf.ini");
    ASSERT_TRUE(store.AddParameter("S", "Text", 1, "abc", 0, 0, 10));
    ASSERT_TRUE(store.AddParameter("S", "Number", 2, "", 3, 0, 10));
    ASSERT_TRUE(store.AddArrayParameter("S", "Numbers", false, 0, 10));

    EXPECT_FALSE(store.SetStrParamValue(c.section, c.key, {"x"}));
    EXPECT_EQ(store.GetLastErrorCode(), c.code);
    EXPECT_EQ(store.GetErrorMessage(), c.errorText);
    EXPECT_EQ(store.GetParameter(0)->stringValues, Strings{"abc"});
    EXPECT_EQ(store.GetParameter(1)->stringValues, Strings{""});
    EXPECT_TRUE(store.GetParameter(2)->stringValues.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SetStrParamValueRefusals,
    testing::Values(
        SetCase{"NeverDeclared", "S", "Other", 1, "Not Find Parameter(SetStrParamValue)"},
        SetCase{"AbsentKey", "S", nullptr, 1, "Not Find Parameter(SetStrParamValue)"},
        SetCase{"String", "S", "Text", 13, "Illegal Parameter Type(SetStrParamValue)"},
        SetCase{"Integer", "s", "number", 13, "Illegal Parameter Type(SetStrParamValue)"},
        SetCase{"IntegerList", "S", "Numbers", 13, "Illegal Parameter Type(SetStrParamValue)"}),
    [](const testing::TestParamInfo<SetCase>& info) { return info.param.name; });

TEST(ParamFile, LatestErrorReplacesTheLastOne) {
    // Outside SaveParam each failure replaces the code and the text, and a success after a
    // failure leaves both in place.
    CParamFile store("UinstInf.ini");
    EXPECT_FALSE(store.SetStrParamValue("S", "K", {}));
    EXPECT_FALSE(store.AddParameter("S", k32.c_str(), 1, "", 0, 0, 0));
    EXPECT_EQ(store.GetLastErrorCode(), 7);
    EXPECT_EQ(store.GetErrorMessage(), "Over Key Length(AddParameter)");

    EXPECT_TRUE(store.AddParameter("S", "K", 1, "", 0, 0, 0));
    EXPECT_EQ(store.GetLastErrorCode(), 7);
    EXPECT_EQ(store.GetErrorMessage(), "Over Key Length(AddParameter)");
}

TEST(ParamFile, SetErrorMessageFormsTheText) {
    // Codes outside 1 to 15 change nothing; the operation name is added only when present and
    // at most 79 bytes long; accumulate appends after CR LF; ClearErrorMessage keeps the code.
    CParamFile store("UinstInf.ini");
    store.SetErrorMessage(0, "Op", false);
    store.SetErrorMessage(16, "Op", false);
    store.SetErrorMessage(-1, "Op", false);
    EXPECT_EQ(store.GetLastErrorCode(), 0);
    EXPECT_EQ(store.GetErrorMessage(), "");

    store.SetErrorMessage(2, nullptr, false);
    EXPECT_EQ(store.GetErrorMessage(), "No Section or Key");
    store.SetErrorMessage(5, std::string(79, 'o').c_str(), false);
    EXPECT_EQ(store.GetErrorMessage(), "Parameter Load Error(" + std::string(79, 'o') + ")");
    store.SetErrorMessage(3, std::string(80, 'o').c_str(), false);
    EXPECT_EQ(store.GetErrorMessage(), "Illegal Value");
    store.SetErrorMessage(14, "Op", true);
    EXPECT_EQ(store.GetErrorMessage(), "Illegal Value\r\nNeed Of Memory(Op)");
    EXPECT_EQ(store.GetLastErrorCode(), 14);

    store.SetErrorMessage(16, "Op", true);
    EXPECT_EQ(store.GetLastErrorCode(), 14);
    store.ClearErrorMessage();
    EXPECT_EQ(store.GetErrorMessage(), "");
    EXPECT_EQ(store.GetLastErrorCode(), 14);
}

// ---------------------------------------------------------------------------------------------
// The file path

TEST(ParamFile, PathUpTo259BytesIsUsedAsGiven) {
    // A path of at most 259 bytes, empty or relative included, is kept unchanged; 260 bytes or
    // an absent path give the file beside this program, and no error is recorded.
    const std::string path259 = "C:\\" + std::string(252, 'p') + ".ini";
    ASSERT_EQ(path259.size(), 259u);
    const std::string path260 = "C:\\" + std::string(253, 'p') + ".ini";

    EXPECT_EQ(CParamFile(path259.c_str()).GetFilePath(), path259);
    EXPECT_EQ(CParamFile("").GetFilePath(), "");
    EXPECT_EQ(CParamFile("relative\\UinstInf.ini").GetFilePath(), "relative\\UinstInf.ini");

    const std::string expected = DefaultFileForThisProgram();
    for (const char* path : {path260.c_str(), static_cast<const char*>(nullptr)}) {
        CParamFile store(path);
        EXPECT_STRCASEEQ(store.GetFilePath().c_str(), expected.c_str());
        EXPECT_EQ(store.GetLastErrorCode(), 0);
        EXPECT_EQ(store.GetErrorMessage(), "");
    }
}

struct DefaultNameCase {
    const char* name;
    const char* commandLine;
    const char* currentDirectory;
    const char* expected; // null: this program's own default
};

void PrintTo(const DefaultNameCase& c, std::ostream* out) {
    *out << c.name;
}

class DefaultFileNames : public testing::TestWithParam<DefaultNameCase> {};

TEST_P(DefaultFileNames, ReplaceTheExtensionWithIni) {
    // The default file is the module's folder, "\" and its name cut at the first "." with
    // ".ini" added; without a usable launch context the loader's path of this program is used.
    const DefaultNameCase& c = GetParam();
    g_currentDirectory = c.currentDirectory;
    CModulePath module(c.commandLine, FakeCurrentDirectory);
    const std::string expected = c.expected != nullptr ? c.expected : DefaultFileForThisProgram();
    EXPECT_STRCASEEQ(CParamFile::MakeDefaultFileName(module).c_str(), expected.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Modules, DefaultFileNames,
    testing::Values(
        DefaultNameCase{"OneDot", "D:\\Tools\\setup.exe", nullptr, "D:\\Tools\\setup.ini"},
        DefaultNameCase{"TwoDots", "\"D:\\Tools\\setup.full.exe\" /x", nullptr,
                        "D:\\Tools\\setup.ini"},
        DefaultNameCase{"NoDot", "D:\\Tools\\setup", nullptr, "D:\\Tools\\setup.ini"},
        DefaultNameCase{"DotInFolderOnly", "D:\\v1.2\\setup", nullptr, "D:\\v1.2\\setup.ini"},
        DefaultNameCase{"DriveRoot", "D:\\setup.exe", nullptr, "D:\\setup.ini"},
        // The current directory of a drive root already ends in its backslash.
        DefaultNameCase{"CurrentDirectoryRoot", "setup.exe", "C:\\", "C:\\setup.ini"},
        DefaultNameCase{"CurrentDirectory", "setup.exe", "C:\\Work", "C:\\Work\\setup.ini"},
        DefaultNameCase{"JapaneseFolder", "C:\\ソフト\\表.exe", nullptr, "C:\\ソフト\\表.ini"},
        DefaultNameCase{"InvalidModule", "setup.exe", nullptr, nullptr},
        DefaultNameCase{"NoFileName", "C:\\Tools\\ /x", nullptr, nullptr}),
    [](const testing::TestParamInfo<DefaultNameCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Writing the file

class ParamFileWrite : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }

    std::string Path() const { return folder_ / "UinstInf.ini"; }
    std::string Contents() const { return FileBytes(Path()); }

    TempFolder folder_;
};

TEST_F(ParamFileWrite, UninstallRecordHasTheExpectedLines) {
    // The engine's two-item record, written to a new file, gives exactly four CRLF lines.
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder",
                                       {"C:\\Apps\\Sample", "C:\\Menu\\Programs\\Sample"}));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(Contents(), "[Installed]\r\n"
                          "FileOrFolderCount=2\r\n"
                          "FileOrFolder000=\"C:\\Apps\\Sample\"\r\n"
                          "FileOrFolder001=\"C:\\Menu\\Programs\\Sample\"\r\n");
    EXPECT_EQ(store.GetErrorMessage(), "");
}

TEST_F(ParamFileWrite, JapaneseRecordHasTheBytesOfCodePage932) {
    // A record whose paths hold double-byte characters with a 0x5C trail byte (ソ 83 5C, 表 95 5C,
    // 能 94 5C, 予 97 5C), written into a folder with such a name, has exactly the Shift-JIS
    // bytes that WritePrivateProfileStringA wrote for it under code page 932, recorded here
    // once; the file is found under its name's UTF-16 form.
    const std::string folder = folder_ / "能力";
    ASSERT_TRUE(CreateFolderAt(folder));
    const std::string path = folder + "\\UinstInf.ini";
    CParamFile store(path.c_str());
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder",
                                       {japanese_record::kItems[0], japanese_record::kItems[1]}));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(FileBytes(path), japanese_record::kBytes);
    const std::wstring widePath = WideFromShiftJis(folder_.Path()) + L"\\能力\\UinstInf.ini";
    EXPECT_NE(::GetFileAttributesW(widePath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ParamFileWrite, OneItemRecord) {
    // A one-item list gives its count 1 and the key 000 only.
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder", {"C:\\Apps\\表示"}));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(Contents(),
              "[Installed]\r\nFileOrFolderCount=1\r\nFileOrFolder000=\"C:\\Apps\\表示\"\r\n");
}

struct ValueCase {
    const char* name;
    int type;
    const char* text;
    std::int32_t number;
    const char* line;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

class SingleValueLines : public testing::TestWithParam<ValueCase> {
protected:
    TempFolder folder_;
};

TEST_P(SingleValueLines, AreWrittenAsGiven) {
    // A string goes between two quotes with nothing escaped; an integer in plain decimal.
    const ValueCase& c = GetParam();
    const std::string path = folder_ / "values.ini";
    CParamFile store(path.c_str());
    // A string's limits bound its length and cannot be negative.
    const std::int32_t lowerLimit = c.type == ParamString ? 0 : -100;
    ASSERT_TRUE(store.AddParameter("Values", "key", c.type, c.text, c.number, lowerLimit, 100));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(FileBytes(path), std::string("[Values]\r\n") + c.line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Values, SingleValueLines,
    testing::Values(ValueCase{"PlainText", 1, "C:\\Apps", 0, "key=\"C:\\Apps\""},
                    ValueCase{"QuoteInside", 1, "say \"hi\"", 0, "key=\"say \"hi\"\""},
                    ValueCase{"EmptyText", 1, "", 0, "key=\"\""},
                    ValueCase{"Negative", 2, "", -5, "key=-5"},
                    ValueCase{"Zero", 2, "", 0, "key=0"},
                    ValueCase{"Positive", 2, "", 100, "key=100"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST_F(ParamFileWrite, IntegerListsCountFromZeroWithThreeDigits) {
    // [7] gives a count of 1 and key000; twelve elements end with key011; extreme values stay
    // exact.
    CParamFile store(Path().c_str());
    EXPECT_TRUE(store.SavePlainParamIntArray("One", "key", {7}));
    std::vector<std::int32_t> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(i * 10);
    twelve[11] = INT32_MIN;
    twelve[10] = INT32_MAX;
    EXPECT_TRUE(store.SavePlainParamIntArray("Twelve", "key", twelve));

    std::string expected = "[One]\r\nkeyCount=1\r\nkey000=7\r\n[Twelve]\r\nkeyCount=12\r\n";
    for (int i = 0; i < 10; ++i)
        expected += "key00" + std::to_string(i) + "=" + std::to_string(i * 10) + "\r\n";
    expected += "key010=2147483647\r\nkey011=-2147483648\r\n";
    EXPECT_EQ(Contents(), expected);
}

TEST_F(ParamFileWrite, ShorterListLeavesOldElementKeys) {
    // Writing three items and then one updates the count and key000; key001 and key002 keep
    // their old values, since the store never removes a key.
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder", {"a", "b", "c"}));
    ASSERT_TRUE(store.SaveParam());
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder", {"new"}));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(Contents(), "[Installed]\r\n"
                          "FileOrFolderCount=1\r\n"
                          "FileOrFolder000=\"new\"\r\n"
                          "FileOrFolder001=\"b\"\r\n"
                          "FileOrFolder002=\"c\"\r\n");
}

TEST_F(ParamFileWrite, OtherLinesOfTheFileStay) {
    // The writer replaces a key of the same name in place (case ignored) and leaves every other
    // line of an existing file alone.
    ASSERT_TRUE(WriteWholeFile(Path(), "; kept\r\n[Other]\r\nx=1\r\n[installed]\r\nA=old\r\n"));
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddParameter("Installed", "a", 2, "", 9, 0, 10));
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(Contents(), "; kept\r\n[Other]\r\nx=1\r\n[installed]\r\nA=9\r\n");
}

TEST_F(ParamFileWrite, WithoutParametersNothingIsWritten) {
    // SaveParam on an empty store fails with code 1 and creates no file.
    CParamFile store(Path().c_str());
    EXPECT_FALSE(store.SaveParam());
    EXPECT_EQ(store.GetLastErrorCode(), 1);
    EXPECT_EQ(store.GetErrorMessage(), "Not Find Parameter(SaveParam)");
    EXPECT_FALSE(FileExists(Path()));
}

TEST_F(ParamFileWrite, SuccessEmptiesTheTextButKeepsTheCode) {
    // A successful SaveParam leaves the error text "" and the last code as it was.
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddParameter("S", "K", 2, "", 1, 0, 1));
    EXPECT_FALSE(store.AddParameter("S", "K", 2, "", 1, 0, 1));
    ASSERT_EQ(store.GetLastErrorCode(), 10);
    EXPECT_TRUE(store.SaveParam());
    EXPECT_EQ(store.GetErrorMessage(), "");
    EXPECT_EQ(store.GetLastErrorCode(), 10);
}

TEST_F(ParamFileWrite, EmptyListIsSkippedAndTheOthersWritten) {
    // An empty string list writes nothing and fails the run with code 4, while the parameters
    // before and after it are written.
    CParamFile store(Path().c_str());
    ASSERT_TRUE(store.AddParameter("S", "Before", 2, "", 1, 0, 1));
    ASSERT_TRUE(store.AddArrayParameter("S", "Empty", true, 0, 260));
    ASSERT_TRUE(store.AddParameter("S", "After", 1, "x", 0, 0, 1));
    EXPECT_FALSE(store.SaveParam());
    EXPECT_EQ(store.GetLastErrorCode(), 4);
    EXPECT_EQ(
        store.GetErrorMessage(),
        "\r\nIllegal Array Data(SavePlainParamStringArray)\r\nParameter Save Error(SaveParam)");
    EXPECT_EQ(Contents(), "[S]\r\nBefore=1\r\nAfter=\"x\"\r\n");
}

TEST_F(ParamFileWrite, MissingFolderFailsEveryParameter) {
    // With the file's folder missing the count key fails first; each parameter adds its own
    // pair of lines to the text and no file appears.
    const std::string path = folder_ / "missing\\UinstInf.ini";
    CParamFile store(path.c_str());
    ASSERT_TRUE(store.AddArrayParameter("Installed", "FileOrFolder", true, 0, 260));
    ASSERT_TRUE(store.SetStrParamValue("Installed", "FileOrFolder", {"C:\\Apps\\Sample"}));
    EXPECT_FALSE(store.SaveParam());
    EXPECT_EQ(store.GetLastErrorCode(), 4);
    EXPECT_EQ(store.GetErrorMessage(),
              "\r\nParameter Save Error(SavePlainParamInt)\r\nParameter Save Error(SaveParam)");

    ASSERT_TRUE(store.AddParameter("Installed", "Name", 1, "x", 0, 0, 1));
    EXPECT_FALSE(store.SaveParam());
    EXPECT_EQ(store.GetErrorMessage(),
              "\r\nParameter Save Error(SavePlainParamInt)\r\nParameter Save Error(SaveParam)"
              "\r\nParameter Save Error(SavePlainParamString)\r\nParameter Save Error(SaveParam)");
    EXPECT_FALSE(FolderExists(folder_ / "missing"));
}

TEST_F(ParamFileWrite, DirectWriterReplacesTheText) {
    // A writer called on its own reports with a fresh text each time.
    CParamFile store((folder_ / "missing\\x.ini").c_str());
    EXPECT_FALSE(store.SavePlainParamString("S", "K", "v"));
    EXPECT_EQ(store.GetErrorMessage(), "Parameter Save Error(SavePlainParamString)");
    EXPECT_FALSE(store.SavePlainParamIntArray("S", "K", {}));
    EXPECT_EQ(store.GetLastErrorCode(), 15);
    EXPECT_EQ(store.GetErrorMessage(), "Illegal Array Data(SavePlainParamIntArray)");
}

TEST_F(ParamFileWrite, ListOf1000IsWrittenWholly) {
    // The largest list that three-digit keys can number is written up to key999.
    CParamFile store(Path().c_str());
    std::vector<std::int32_t> values(1000);
    for (int i = 0; i < 1000; ++i)
        values[i] = i;
    ASSERT_TRUE(store.SavePlainParamIntArray("S", "k", values));
    const std::string contents = Contents();
    EXPECT_NE(contents.find("\r\nkCount=1000\r\nk000=0\r\n"), std::string::npos);
    const std::string tail = "k998=998\r\nk999=999\r\n";
    ASSERT_GE(contents.size(), tail.size());
    EXPECT_EQ(contents.substr(contents.size() - tail.size()), tail);
}

// The refusals chosen for values that the fixed-size key and value formats cannot hold.
struct RefusalCase {
    const char* name;
    bool stringList;
    std::size_t elements;
    std::size_t textBytes; // length of the last element (string lists)
    int code;
    const char* writerText;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class OversizedValues : public testing::TestWithParam<RefusalCase> {
protected:
    TempFolder folder_;
};

TEST_P(OversizedValues, WriteNothingForThatParameter) {
    // A list of more than 1000 elements, or a text over 4095 bytes, is refused before its count
    // key; the parameters around it are still written.
    const RefusalCase& c = GetParam();
    const std::string path = folder_ / "UinstInf.ini";
    CParamFile store(path.c_str());
    ASSERT_TRUE(store.AddParameter("S", "Before", 2, "", 1, 0, 1));
    ASSERT_TRUE(store.AddArrayParameter("S", "Big", c.stringList, 0, 260));
    ASSERT_TRUE(store.AddParameter("S", "After", 2, "", 0, 0, 1));
    if (c.stringList) {
        Strings values(c.elements, "v");
        values.back() = std::string(c.textBytes, 't');
        ASSERT_TRUE(store.SetStrParamValue("S", "Big", values));
    } else {
        // Integer lists cannot be set through the store; they are written directly.
        ASSERT_FALSE(
            store.SavePlainParamIntArray("S", "Big", std::vector<std::int32_t>(c.elements, 1)));
        EXPECT_EQ(store.GetLastErrorCode(), c.code);
        EXPECT_EQ(store.GetErrorMessage(), c.writerText);
        EXPECT_FALSE(FileExists(path));
        return;
    }

    EXPECT_FALSE(store.SaveParam());
    EXPECT_EQ(store.GetLastErrorCode(), 4);
    EXPECT_EQ(store.GetErrorMessage(),
              std::string("\r\n") + c.writerText + "\r\nParameter Save Error(SaveParam)");
    EXPECT_EQ(FileBytes(path), "[S]\r\nBefore=1\r\nAfter=0\r\n");

    // Called directly, the list writer reports the same refusal on its own.
    EXPECT_FALSE(store.SavePlainParamStringArray("S", "Big", store.GetParameter(1)->stringValues));
    EXPECT_EQ(store.GetErrorMessage(), c.writerText);
    EXPECT_EQ(FileBytes(path), "[S]\r\nBefore=1\r\nAfter=0\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, OversizedValues,
    testing::Values(RefusalCase{"StringList1001", true, 1001, 1, 15,
                                "Illegal Array Data(SavePlainParamStringArray)"},
                    RefusalCase{"IntList1001", false, 1001, 0, 15,
                                "Illegal Array Data(SavePlainParamIntArray)"},
                    RefusalCase{"LastText4096", true, 3, 4096, 3,
                                "Illegal Value(SavePlainParamStringArray)"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(ParamFileWrite, TextOf4095BytesIsWrittenWhole) {
    // A text of 4095 bytes is written in full between its quotes; one byte more is refused and
    // writes nothing.
    CParamFile store(Path().c_str());
    EXPECT_TRUE(store.SavePlainParamString("S", "Fits", k4095));
    EXPECT_FALSE(store.SavePlainParamString("S", "TooLong", k4096));
    EXPECT_EQ(store.GetLastErrorCode(), 3);
    EXPECT_EQ(store.GetErrorMessage(), "Illegal Value(SavePlainParamString)");
    EXPECT_EQ(Contents(), "[S]\r\nFits=\"" + k4095 + "\"\r\n");
}

} // namespace
