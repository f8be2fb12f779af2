// Drives a running installer's wizard from outside, as a user would: finds the sheet, reads
// its pages and buttons, presses buttons, types into edits and closes message boxes. Each
// command line runs its commands in order and stops at the first that fails (exit code 1).
//
//   WizardDriver <command> [arguments] [; <command> [arguments]]...
//
//   wait-sheet [ms]           wait until the wizard sheet is on screen
//   sheets                    print how many wizard sheets are open
//   dump                      print the sheet's buttons and the current page's controls
//   state                     print the page and the buttons offered, for example
//                             "page 2 of 5: back cancel" ("none" when nothing is offered)
//   wait-state <state> [ms]   wait until state prints <state>; on time-out fail with the
//                             state found
//   press back|next|finish|cancel
//                             PSM_PRESSBUTTON, as the sheet's own buttons do
//   click <id>                click control <id> of the current page (BM_CLICK)
//                             (press and click return once the installer has handled them,
//                             or after 5 s when they open a modal dialog)
//   click-sheet <id>          click the sheet's own control <id> (0x3023 is Back)
//   text <id>                 print the text of control <id> of the current page
//   text-sheet <id>           print the text of the sheet's own control <id>
//   check-state <id>          print "checked" or "unchecked", then "enabled" or "disabled",
//                             of the check box or radio button <id> of the current page
//   set-text <id> <text>      put <text> into control <id>
//   scroll <id> <lines>       scroll the edit <id> of the current page by <lines> lines
//   wait-enabled <id> [ms]    wait until the sheet's control <id> is enabled
//   wait-box [ms]             wait for a message box of the installer
//   close-boxes               print and close (OK) every open message box of the installer
//   cancel-boxes              the same with Cancel (the folder browser, say)
//   boxes-below-sheet [px]    move every message box up or down so that its bottom edge
//                             lies <px> (16) pixels below the sheet's, for a screenshot
//   wait-gone [ms]            wait until the sheet has gone
//   clock                     print the system time in seconds since 1970 (a benchmark's
//                             stopwatch that leaves the driver's own start outside)
//   program-box <caption> <button> [ms]
//                             wait for a message box titled <caption> of any program (no
//                             sheet needed: Purgo's), print it as close-boxes does and press
//                             <button> (ok, yes or no)
//   launch <exe> <line>       start <exe> with <line> as its whole command line (so its
//                             program part may name another file) and return at once
//   rename <from> <to>        try to rename a file; print "renamed" or "refused <error>"
//   overwrite <target> <src>  try to copy <src> over <target>; print "overwritten" or
//                             "refused <error>"
//
// A button counts as offered when it is both visible and enabled: the wizard hides Next
// where it shows Finish, and disables what a page does not offer.
//
// Texts are read and set through the W functions and kept in UTF-8 here, so the driver works
// whatever the system's code page is; arguments are taken from GetCommandLineW. Texts are
// printed as UTF-8; text and text-sheet print line breaks as they are (CR LF
// becomes LF), dump and close-boxes print them as \r\n. Message boxes are recognised as
// dialogs of the installer's process other than the sheet.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include "winlib/UniqueHandle.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, &utf8[0], bytes, nullptr, nullptr);
    if (length < 0)
        utf8.resize(utf8.empty() ? 0 : utf8.size() - 1);
    return utf8;
}

std::wstring Wide(const std::string& utf8) {
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &text[0], length);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

// Control texts of another process: WM_GETTEXT is marshalled, GetWindowText is not.
std::string TextOf(HWND window) {
    LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    LRESULT copied =
        ::SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return Utf8(buffer.data(), static_cast<int>(copied));
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return Utf8(name);
}

// A control's text on one line: line breaks as \r\n, cut after 120 characters.
std::string Printable(const std::string& utf8) {
    std::string text;
    for (char c : utf8) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

// Line breaks as the shell reads them: CR LF becomes LF.
std::string Lines(const std::string& utf8) {
    std::string text;
    for (char c : utf8) {
        if (c != '\r')
            text += c;
    }
    return text;
}

BOOL CALLBACK CollectWizard(HWND window, LPARAM lParam) {
    if (ClassOf(window) == "#32770" && ::GetDlgItem(window, 0x3024) != nullptr &&
        ::GetDlgItem(window, 0x3025) != nullptr)
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

// The wizard sheets: top-level dialogs with the wizard's Next and Finish buttons. Found by
// their buttons, not their caption: a wizard shows each page's caption in its title bar, and
// the status page has none.
std::vector<HWND> FindSheets() {
    std::vector<HWND> sheets;
    ::EnumWindows(CollectWizard, reinterpret_cast<LPARAM>(&sheets));
    return sheets;
}

HWND FindSheet() {
    std::vector<HWND> sheets = FindSheets();
    return sheets.empty() ? nullptr : sheets.front();
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

struct BoxSearch {
    DWORD process;
    HWND sheet;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    if (window != search->sheet && ProcessOf(window) == search->process &&
        ClassOf(window) == "#32770" && ::IsWindowVisible(window))
        search->boxes.push_back(window);
    return TRUE;
}

// Prints a message box as "box: "<caption>" "<text>"" and presses button.
void PrintAndPress(HWND box, WPARAM button) {
    std::string text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::lstrcmpiA(ClassOf(child).c_str(), "Static") == 0)
            text += TextOf(child);
    }
    std::printf("box: \"%s\" \"%s\"\n", Printable(TextOf(box)).c_str(), Printable(text).c_str());
    ::PostMessageA(box, WM_COMMAND, button, 0);
}

struct TitledBoxSearch {
    const std::string* caption;
    HWND found;
};

BOOL CALLBACK FindTitledBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TitledBoxSearch*>(parameter);
    if (::IsWindowVisible(window) && ClassOf(window) == "#32770" &&
        TextOf(window) == *search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of any process whose caption is the given one.
HWND FindBoxTitled(const std::string& caption) {
    TitledBoxSearch search{&caption, nullptr};
    ::EnumWindows(FindTitledBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> FindBoxes(HWND sheet) {
    BoxSearch search{ProcessOf(sheet), sheet, {}};
    ::EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.boxes;
}

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void PrintControl(const char* role, HWND control) {
    if (control == nullptr) {
        std::printf("%s: none\n", role);
        return;
    }
    std::string state = ::IsWindowVisible(control) ? "visible" : "hidden";
    state += ::IsWindowEnabled(control) ? " enabled" : " disabled";
    std::string cls = ClassOf(control);
    LONG style = ::GetWindowLongA(control, GWL_STYLE);
    if (::lstrcmpiA(cls.c_str(), "Button") == 0 && (style & 0x0F) != BS_PUSHBUTTON &&
        (style & 0x0F) != BS_DEFPUSHBUTTON && (style & 0x0F) != BS_GROUPBOX) {
        LRESULT check = ::SendMessageA(control, BM_GETCHECK, 0, 0);
        state += check == BST_CHECKED ? " checked" : " unchecked";
    }
    std::printf("%s: %s %s \"%s\"\n", role, cls.c_str(), state.c_str(),
                Printable(TextOf(control)).c_str());
}

bool Dump(HWND sheet) {
    HWND page = CurrentPage(sheet);
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    std::printf("sheet: \"%s\" page %d of %d\n", Printable(TextOf(sheet)).c_str(),
                static_cast<int>(::SendMessageA(tabs, TCM_GETCURSEL, 0, 0)),
                static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)));
    PrintControl("back", ::GetDlgItem(sheet, 0x3023));
    PrintControl("next", ::GetDlgItem(sheet, 0x3024));
    PrintControl("finish", ::GetDlgItem(sheet, 0x3025));
    PrintControl("cancel", ::GetDlgItem(sheet, IDCANCEL));
    PrintControl("help", ::GetDlgItem(sheet, IDHELP));
    if (page == nullptr) {
        std::printf("page: none\n");
        return true;
    }
    for (HWND child = ::GetWindow(page, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        char role[32];
        std::snprintf(role, sizeof(role), "control %d", ::GetDlgCtrlID(child));
        PrintControl(role, child);
    }
    return true;
}

bool Offered(HWND control) {
    return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

std::string State(HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    std::string state = "page " + std::to_string(::SendMessageA(tabs, TCM_GETCURSEL, 0, 0) + 1) +
                        " of " + std::to_string(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)) + ":";
    const struct {
        int id;
        const char* name;
    } buttons[] = {{0x3023, "back"},
                   {0x3024, "next"},
                   {0x3025, "finish"},
                   {IDCANCEL, "cancel"},
                   {IDHELP, "help"}};
    std::string offered;
    for (const auto& button : buttons) {
        if (Offered(::GetDlgItem(sheet, button.id)))
            offered += std::string(" ") + button.name;
    }
    return state + (offered.empty() ? " none" : offered);
}

bool WaitFor(DWORD milliseconds, bool (*done)(void*), void* context) {
    for (DWORD waited = 0;; waited += 50) {
        if (done(context))
            return true;
        if (waited >= milliseconds)
            return false;
        ::Sleep(50);
    }
}

// Sent, so that the next command sees what the press or click did. The wait is bounded: a
// press or click that opens a modal dialog (the folder browser, say) would otherwise hold the
// driver until someone closed it. The pages post their button settings, so a state read right
// after may still be the old one: wait-state waits for the new one.
void SendBounded(HWND window, UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(window, message, wParam, 0, SMTO_NORMAL, 5000, &result);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "WizardDriver: %s\n", message.c_str());
    return 1;
}

int Run(const std::vector<std::string>& command) {
    const std::string& name = command[0];
    auto argument = [&command](std::size_t index, const char* fallback) {
        return index < command.size() ? command[index] : std::string(fallback);
    };
    auto number = [&](std::size_t index, const char* fallback) {
        return std::strtoul(argument(index, fallback).c_str(), nullptr, 0);
    };

    // Commands that need no sheet.
    if (name == "clock") {
        // Wine takes the system time from the host's clock, so the figure compares with
        // date +%s.%N on the Linux side.
        FILETIME now;
        ::GetSystemTimeAsFileTime(&now);
        ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        ULONGLONG sinceUnixEpoch = ticks - 116444736000000000ULL; // 1601 to 1970, in 100 ns
        std::printf("%llu.%07llu\n", sinceUnixEpoch / 10000000ULL, sinceUnixEpoch % 10000000ULL);
        std::fflush(stdout);
        return 0;
    }
    if (name == "launch") {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::wstring line = Wide(argument(2, ""));
        if (!::CreateProcessW(Wide(argument(1, "")).c_str(), &line[0], nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &process))
            return Fail("cannot start " + argument(1, ""));
        UniqueKernelHandle thread(process.hThread);
        UniqueKernelHandle started(process.hProcess);
        return 0;
    }
    if (name == "program-box") {
        static std::string caption;
        caption = argument(1, "");
        const std::string buttonName = argument(2, "ok");
        const WPARAM button = buttonName == "yes" ? IDYES : buttonName == "no" ? IDNO : IDOK;
        if (!WaitFor(
                number(3, "10000"), [](void*) { return FindBoxTitled(caption) != nullptr; },
                nullptr))
            return Fail("no message box " + caption);
        PrintAndPress(FindBoxTitled(caption), button);
        return 0;
    }
    if (name == "rename" || name == "overwrite") {
        const bool done = name == "rename"
                              ? ::MoveFileExW(Wide(argument(1, "")).c_str(),
                                              Wide(argument(2, "")).c_str(), 0)
                              : ::CopyFileW(Wide(argument(2, "")).c_str(),
                                            Wide(argument(1, "")).c_str(), FALSE);
        if (done)
            std::printf("%s\n", name == "rename" ? "renamed" : "overwritten");
        else
            std::printf("refused %lu\n", ::GetLastError());
        return 0;
    }

    if (name == "wait-sheet") {
        bool found = WaitFor(
            number(1, "10000"),
            [](void*) { return FindSheet() != nullptr && ::IsWindowVisible(FindSheet()); },
            nullptr);
        return found ? 0 : Fail("no sheet");
    }
    HWND sheet = FindSheet();
    if (name == "wait-gone") {
        bool gone = WaitFor(
            number(1, "10000"), [](void*) { return FindSheet() == nullptr; }, nullptr);
        return gone ? 0 : Fail("the sheet is still there");
    }
    if (name == "sheets") {
        std::printf("%u\n", static_cast<unsigned>(FindSheets().size()));
        return 0;
    }
    if (sheet == nullptr)
        return Fail("no sheet");

    if (name == "dump")
        return Dump(sheet) ? 0 : 1;
    if (name == "state") {
        std::printf("%s\n", State(sheet).c_str());
        return 0;
    }
    if (name == "wait-state") {
        static HWND waitSheet;
        static std::string expected;
        waitSheet = sheet;
        expected = argument(1, "");
        if (WaitFor(
                number(2, "10000"), [](void*) { return State(waitSheet) == expected; }, nullptr))
            return 0;
        return Fail("wait-state: \"" + State(sheet) + "\", not \"" + expected + "\"");
    }
    if (name == "text" || name == "text-sheet") {
        HWND parent = name == "text" ? CurrentPage(sheet) : sheet;
        HWND control = ::GetDlgItem(parent, static_cast<int>(number(1, "0")));
        if (control == nullptr)
            return Fail(name + ": no control " + argument(1, ""));
        std::printf("%s\n", Lines(TextOf(control)).c_str());
        return 0;
    }
    if (name == "check-state") {
        HWND control = ::GetDlgItem(CurrentPage(sheet), static_cast<int>(number(1, "0")));
        if (control == nullptr)
            return Fail("check-state: no control " + argument(1, ""));
        LRESULT check = ::SendMessageA(control, BM_GETCHECK, 0, 0);
        std::printf("%s %s\n", check == BST_CHECKED ? "checked" : "unchecked",
                    ::IsWindowEnabled(control) ? "enabled" : "disabled");
        return 0;
    }
    if (name == "press") {
        std::string which = argument(1, "");
        int button = which == "back"     ? PSBTN_BACK
                     : which == "next"   ? PSBTN_NEXT
                     : which == "finish" ? PSBTN_FINISH
                     : which == "cancel" ? PSBTN_CANCEL
                                         : -1;
        if (button < 0)
            return Fail("press: back, next, finish or cancel");
        // Wine's sheet turns the page while it handles the message. A press that ends the
        // sheet only marks it ended: Wine's modal sheet loop looks at that mark when
        // GetMessage returns, and GetMessage handles a sent message without returning. So
        // the loop would wait for the next posted message (in a probe, until the driver
        // exited); a posted WM_NULL is that message.
        SendBounded(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button));
        ::PostMessageA(sheet, WM_NULL, 0, 0);
        return 0;
    }
    if (name == "click" || name == "click-sheet") {
        HWND parent = name == "click" ? CurrentPage(sheet) : sheet;
        HWND control = ::GetDlgItem(parent, static_cast<int>(number(1, "0")));
        if (control == nullptr)
            return Fail(name + ": no control " + argument(1, ""));
        SendBounded(control, BM_CLICK, 0);
        return 0;
    }
    if (name == "set-text") {
        HWND control = ::GetDlgItem(CurrentPage(sheet), static_cast<int>(number(1, "0")));
        if (control == nullptr)
            return Fail("set-text: no control " + argument(1, ""));
        std::wstring text = Wide(argument(2, ""));
        ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return 0;
    }
    if (name == "scroll") {
        HWND control = ::GetDlgItem(CurrentPage(sheet), static_cast<int>(number(1, "0")));
        if (control == nullptr)
            return Fail("scroll: no control " + argument(1, ""));
        ::SendMessageA(control, EM_LINESCROLL, 0,
                       std::strtol(argument(2, "0").c_str(), nullptr, 0));
        return 0;
    }
    if (name == "wait-enabled") {
        static HWND control;
        control = ::GetDlgItem(sheet, static_cast<int>(number(1, "0")));
        bool enabled = WaitFor(
            number(2, "10000"),
            [](void*) { return ::IsWindowEnabled(control) && ::IsWindowVisible(control); },
            nullptr);
        return enabled ? 0 : Fail("wait-enabled: still disabled");
    }
    if (name == "wait-box") {
        static HWND waitSheet;
        waitSheet = sheet;
        bool shown = WaitFor(
            number(1, "10000"), [](void*) { return !FindBoxes(waitSheet).empty(); }, nullptr);
        return shown ? 0 : Fail("no message box");
    }
    if (name == "boxes-below-sheet") {
        // In Wine's virtual desktop a message box that lies wholly inside its owner's window
        // rectangle stays black: in a probe it was drawn as soon as one row of pixels stood
        // out of the sheet, and black again when moved back inside (Wine 8). A box centred on
        // the sheet lies inside it, so a screenshot needs it moved.
        RECT sheetRect = {};
        ::GetWindowRect(sheet, &sheetRect);
        LONG below = static_cast<LONG>(number(1, "16"));
        for (HWND box : FindBoxes(sheet)) {
            RECT boxRect = {};
            ::GetWindowRect(box, &boxRect);
            LONG top = sheetRect.bottom + below - (boxRect.bottom - boxRect.top);
            ::SetWindowPos(box, nullptr, boxRect.left, top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    if (name == "close-boxes" || name == "cancel-boxes") {
        WPARAM button = name == "close-boxes" ? IDOK : IDCANCEL;
        for (HWND box : FindBoxes(sheet))
            PrintAndPress(box, button);
        return 0;
    }
    return Fail("unknown command " + name);
}

} // namespace

int main() {
    // Lines end in LF alone, as the shell scripts that read them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    // The arguments in UTF-8, whatever the console's and the system's code pages are.
    int argc = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> argv;
    for (int index = 0; index < argc; ++index)
        argv.push_back(Utf8(wide[index]));
    ::LocalFree(wide);

    std::vector<std::string> command;
    for (int index = 1; index <= argc; ++index) {
        if (index == argc || argv[index] == ";") {
            if (!command.empty()) {
                if (Run(command) != 0)
                    return 1;
                std::fflush(stdout);
            }
            command.clear();
            continue;
        }
        command.push_back(argv[index]);
    }
    return 0;
}
