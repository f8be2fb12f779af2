// The demo payload's programs really start under Windows: Quendo.exe finds and loads
// QuendoCore.dll and shows its window; without the library beside it, it does not start.
#include "text/WideText.h"
#include "support/TempFolder.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <string>

namespace {

// The build gathers the payload in <build>/demo-payload. The build folder is given as a path of
// the build machine; under Wine that file system is drive Z:.
std::string PayloadFolder() {
    const char* build = std::getenv("QUENDO_BUILD_DIR");
    if (build == nullptr)
        return std::string();
    std::string path = std::string(build) + "/demo-payload";
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

struct RunningProgram {
    UniqueKernelHandle process;
    DWORD processId = 0;
};

// Starts the program in its own folder. The current folder matters: the loader also looks for
// imported DLLs there, and the test runs in the build folder, which holds QuendoCore.dll.
bool Start(const std::string& folder, const std::string& name, RunningProgram& running) {
    const std::string program = folder + "\\" + name;
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &info))
        return false;
    UniqueKernelHandle thread(info.hThread);
    running.process.Reset(info.hProcess);
    running.processId = info.dwProcessId;
    return true;
}

struct WindowSearch {
    const char* className;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && std::string(className) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits up to ten seconds for a top-level window of the class in the process.
// The program's window once it is shown: the window exists a moment before ShowWindow makes it
// visible, a moment long enough to see on a slow machine (seen in the i686 run).
HWND WaitForWindow(const RunningProgram& running, const char* className) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        WindowSearch search = {className, running.processId, nullptr};
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr && ::IsWindowVisible(search.found))
            return search.found;
        if (::WaitForSingleObject(running.process.Get(), 100) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

bool ProcessHasModule(DWORD processId, const std::string& moduleName) {
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot)
        return false;
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32First(snapshot.Get(), &module); more;
         more = ::Module32Next(snapshot.Get(), &module)) {
        if (::lstrcmpiA(module.szModule, moduleName.c_str()) == 0)
            return true;
    }
    return false;
}

// Closes the window as a user would and returns the program's exit code (or STILL_ACTIVE).
DWORD CloseAndWait(const RunningProgram& running, HWND window) {
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(running.process.Get(), 10000);
    DWORD exitCode = STILL_ACTIVE;
    ::GetExitCodeProcess(running.process.Get(), &exitCode);
    return exitCode;
}

// The version that the library itself reports, read by loading it here.
std::string LibraryVersion(const std::string& libraryPath) {
    HMODULE library = ::LoadLibraryA(libraryPath.c_str());
    if (library == nullptr)
        return std::string();
    using VersionFunction = const char* (*)();
    auto version = reinterpret_cast<VersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(library, "QuendoCoreVersion")));
    std::string text = version != nullptr ? version() : "";
    ::FreeLibrary(library);
    return text;
}

} // namespace

// Quendo.exe loads QuendoCore.dll, shows a visible window titled with the library's version and
// ends with code 0 when the window is closed.
TEST(DemoPayload, QuendoLoadsItsLibraryAndShowsItsWindow) {
    const std::string folder = PayloadFolder();
    ASSERT_FALSE(folder.empty()) << "QUENDO_BUILD_DIR is not set";
    const std::string version = LibraryVersion(folder + "\\QuendoCore.dll");
    ASSERT_FALSE(version.empty());

    RunningProgram running;
    ASSERT_TRUE(Start(folder, "Quendo.exe", running)) << ::GetLastError();
    HWND window = WaitForWindow(running, "QuendoDemoWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window));
    char title[128] = {};
    ::GetWindowTextA(window, title, sizeof title);
    EXPECT_EQ(std::string(title), "Quendo " + version);
    EXPECT_TRUE(ProcessHasModule(running.processId, "QuendoCore.dll"));
    EXPECT_EQ(CloseAndWait(running, window), 0u);
}

// Without QuendoCore.dll beside it Quendo.exe cannot start: the import is resolved at load time,
// so the process ends with STATUS_DLL_NOT_FOUND and never shows a window.
TEST(DemoPayload, QuendoDoesNotStartWithoutItsLibrary) {
    const std::string folder = PayloadFolder();
    ASSERT_FALSE(folder.empty()) << "QUENDO_BUILD_DIR is not set";
    TempFolder alone;
    ASSERT_FALSE(alone.Path().empty());
    const std::string program = alone / "Quendo.exe";
    ASSERT_TRUE(::CopyFileA((folder + "\\Quendo.exe").c_str(), program.c_str(), FALSE));

    RunningProgram running;
    ASSERT_TRUE(Start(alone.Path(), "Quendo.exe", running)) << ::GetLastError();
    if (::WaitForSingleObject(running.process.Get(), 20000) != WAIT_OBJECT_0) {
        ::TerminateProcess(running.process.Get(), 1);
        FAIL() << "Quendo.exe started without its library";
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(running.process.Get(), &exitCode);
    EXPECT_EQ(exitCode, 0xC0000135u); // STATUS_DLL_NOT_FOUND
}

// Purgo.exe, the uninstaller, started where no installation is (the payload folder has no
// uninstall record): it says so in a message box, removes nothing and ends with code 3.
TEST(DemoPayload, PurgoRefusesAFolderWithoutARecord) {
    const std::string folder = PayloadFolder();
    ASSERT_FALSE(folder.empty()) << "QUENDO_BUILD_DIR is not set";
    RunningProgram running;
    ASSERT_TRUE(Start(folder, "Purgo.exe", running)) << ::GetLastError();
    HWND box = WaitForWindow(running, "#32770");
    ASSERT_NE(box, nullptr);
    std::string text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Read through W: under a code page other than 932 the A form gives "?" for Japanese.
        wchar_t buffer[1024] = {};
        ::GetWindowTextW(child, buffer, 1024);
        std::string line;
        EXPECT_TRUE(ShiftJisFromWide(buffer, line));
        text += line;
    }
    EXPECT_NE(text.find("UinstInf.ini が見つからないか、壊れています。"), std::string::npos)
        << text;
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ::WaitForSingleObject(running.process.Get(), 10000);
    DWORD exitCode = STILL_ACTIVE;
    ::GetExitCodeProcess(running.process.Get(), &exitCode);
    EXPECT_EQ(exitCode, 3u);
    EXPECT_NE(::GetFileAttributesA((folder + "\\Purgo.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}
