// The five wizard pages' dialog templates as the installer carries them: read from
// QuendoSetup.exe through FindResource and compared with the layout the wizard is designed for
// (size, style, font, caption, and each control's class, id, place, size and main styles).
#include "text/WideText.h"
#include "res/resource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kButtonClass = 0x80;
constexpr WORD kEditClass = 0x81;
constexpr WORD kStaticClass = 0x82;
constexpr DWORD kNoId = 0xFFFF; // IDC_STATIC as the 16-bit id windres stores

struct ControlLayout {
    WORD classAtom;
    DWORD id;
    short x, y, cx, cy;
    DWORD requiredStyle;  // bits that must be set
    DWORD forbiddenStyle; // bits that must be clear
};

struct TemplateLayout {
    const char* name;
    WORD id;
    const char* caption; // Shift-JIS
    std::vector<ControlLayout> controls;
};

struct ReadControl {
    WORD classAtom = 0;
    DWORD id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
};

struct ReadTemplate {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::string caption;
    WORD pointSize = 0;
    std::string font;
    std::vector<ReadControl> controls;
};

// Reads DLGTEMPLATEEX and its DLGITEMTEMPLATEEX records (the layout windres writes for
// DIALOGEX): little-endian fields, UTF-16 strings, each item on a 4-byte boundary.
class TemplateReader {
public:
    TemplateReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool Read(ReadTemplate& out) {
        if (Word() != 1 || Word() != 0xFFFF)
            return false;
        Dword(); // help id
        Dword(); // extended style
        out.style = Dword();
        const WORD count = Word();
        Word(); // x
        Word(); // y
        out.cx = static_cast<short>(Word());
        out.cy = static_cast<short>(Word());
        SkipSzOrOrd(); // menu
        SkipSzOrOrd(); // class
        out.caption = String();
        if (out.style & DS_SETFONT) {
            out.pointSize = Word();
            Word();    // weight
            Word();    // italic and character set
            out.font = String();
        }
        for (WORD i = 0; i < count && !failed_; ++i) {
            at_ = (at_ + 3) & ~std::size_t{3};
            ReadControl control;
            Dword(); // help id
            Dword(); // extended style
            control.style = Dword();
            control.x = static_cast<short>(Word());
            control.y = static_cast<short>(Word());
            control.cx = static_cast<short>(Word());
            control.cy = static_cast<short>(Word());
            control.id = Dword();
            // windres writes the atom for EDITTEXT and PUSHBUTTON but the name for CONTROL.
            if (PeekWord() == 0xFFFF) {
                Word();
                control.classAtom = Word();
            } else {
                control.classAtom = AtomOf(String());
            }
            SkipSzOrOrd(); // title
            at_ += Word(); // creation data
            out.controls.push_back(control);
        }
        return !failed_;
    }

private:
    static WORD AtomOf(const std::string& name) {
        if (::lstrcmpiA(name.c_str(), "Button") == 0)
            return kButtonClass;
        if (::lstrcmpiA(name.c_str(), "Edit") == 0)
            return kEditClass;
        if (::lstrcmpiA(name.c_str(), "Static") == 0)
            return kStaticClass;
        return 0;
    }

    WORD PeekWord() {
        if (at_ + 2 > size_) {
            failed_ = true;
            return 0;
        }
        return static_cast<WORD>(data_[at_] | (data_[at_ + 1] << 8));
    }
    WORD Word() {
        const WORD value = PeekWord();
        at_ += 2;
        return value;
    }
    DWORD Dword() {
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    void SkipSzOrOrd() {
        if (PeekWord() == 0xFFFF) {
            at_ += 4;
            return;
        }
        String();
    }
    // A UTF-16 string, returned in Shift-JIS ("<no Shift-JIS form>" when it has none).
    std::string String() {
        std::wstring text;
        for (WORD c = Word(); c != 0 && !failed_; c = Word())
            text += static_cast<wchar_t>(c);
        std::string converted;
        if (!ShiftJisFromWide(text, converted))
            return "<no Shift-JIS form>";
        return converted;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

std::string InstallerPath() {
    char self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.rfind('\\') + 1) + "QuendoSetup.exe";
}

constexpr DWORD kPageStyle = WS_CHILD | WS_DISABLED | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
const ControlLayout kWidePicture = {kStaticClass, kNoId, 7, 7, 107, 109, SS_BITMAP, 0};
const ControlLayout kPicture = {kStaticClass, kNoId, 7, 7, 77, 109, SS_BITMAP, 0};
constexpr DWORD kTextEdit = ES_MULTILINE | ES_READONLY | ES_WANTRETURN;

class DialogTemplateTest : public ::testing::TestWithParam<TemplateLayout> {};

TEST_P(DialogTemplateTest, TheInstallerCarriesThePageAsDesigned) {
    const TemplateLayout& expected = GetParam();
    const std::string installer = InstallerPath();
    ASSERT_TRUE(FileExists(installer)) << installer;
    HMODULE module = ::LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(expected.id), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    const auto* data = static_cast<const unsigned char*>(
        ::LockResource(::LoadResource(module, resource)));
    ASSERT_NE(data, nullptr);
    ReadTemplate page;
    const bool read = TemplateReader(data, ::SizeofResource(module, resource)).Read(page);
    ::FreeLibrary(module);
    ASSERT_TRUE(read);

    EXPECT_EQ(page.style, kPageStyle);
    EXPECT_EQ(page.cx, 300);
    EXPECT_EQ(page.cy, 123);
    EXPECT_EQ(page.caption, expected.caption);
    EXPECT_EQ(page.pointSize, 9);
    EXPECT_EQ(page.font, "ＭＳ Ｐゴシック");
    ASSERT_EQ(page.controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < page.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const ReadControl& got = page.controls[i];
        const ControlLayout& want = expected.controls[i];
        EXPECT_EQ(got.classAtom, want.classAtom);
        EXPECT_EQ(got.id & 0xFFFF, want.id);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style & want.requiredStyle, want.requiredStyle);
        EXPECT_EQ(got.style & want.forbiddenStyle, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DialogTemplateTest,
    ::testing::Values(
        TemplateLayout{"Welcome", IDD_WELCOME, "インストーラ",
                       {kWidePicture,
                        {kEditClass, IDC_WELCOME_TEXT, 88, 32, 205, 84, kTextEdit,
                         WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL},
                        {kEditClass, IDC_WELCOME_TITLE, 88, 7, 199, 25, ES_READONLY,
                         ES_MULTILINE | WS_BORDER | WS_TABSTOP}}},
        TemplateLayout{"Licence", IDD_LICENCE, "インストーラ",
                       {{kEditClass, IDC_LICENCE_TEXT, 86, 17, 207, 70,
                         kTextEdit | WS_BORDER | WS_VSCROLL, 0},
                        {kButtonClass, IDC_AGREE, 225, 92, 42, 10,
                         BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
                        {kButtonClass, IDC_DISAGREE, 225, 106, 47, 10,
                         BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
                        kPicture,
                        {kStaticClass, kNoId, 85, 7, 39, 8, WS_GROUP, 0},
                        {kButtonClass, IDC_LICENCE_GROUP, 215, 73, 78, 43,
                         BS_GROUPBOX | WS_GROUP, WS_VISIBLE}}},
        TemplateLayout{"InstallDirectory", IDD_INSTALLDIRECTORY, "インストーラ",
                       {kPicture,
                        {kEditClass, IDC_FOLDER_DESCRIPTION, 85, 7, 208, 88,
                         kTextEdit | ES_NOHIDESEL, WS_BORDER},
                        {kButtonClass, IDC_BROWSE, 269, 102, 24, 14, WS_TABSTOP, 0},
                        {kEditClass, IDC_FOLDER, 86, 102, 181, 14,
                         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ES_MULTILINE}}},
        TemplateLayout{"Confirmation", IDD_FINISH, "インストーラ",
                       {kPicture,
                        {kEditClass, IDC_SUMMARY, 87, 7, 206, 75, kTextEdit,
                         WS_BORDER | WS_VSCROLL | WS_HSCROLL},
                        {kButtonClass, IDC_STARTUP, 98, 92, 120, 10,
                         BS_AUTOCHECKBOX | WS_TABSTOP, 0},
                        {kButtonClass, IDC_ALL_USERS, 98, 106, 113, 10,
                         BS_AUTOCHECKBOX | WS_TABSTOP, 0}}},
        TemplateLayout{"InstallStatus", IDD_INSTALLSTATUS, "",
                       {kPicture,
                        {kEditClass, IDC_PROGRESS, 82, 7, 211, 109,
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | kTextEdit,
                         0}}}),
    [](const ::testing::TestParamInfo<TemplateLayout>& info) {
        return std::string(info.param.name);
    });

} // namespace
