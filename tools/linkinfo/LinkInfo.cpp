// LinkInfo: prints the target, arguments and working folder of shell links (.lnk files), one
// line each, as "<link> -> <target>". The demo command uses it to show what the installer made.
//
//   LinkInfo <link.lnk>...
//
// Paths are taken and printed in the ANSI code page (Shift-JIS under the Japanese locale), and
// printed as UTF-8 so that a Linux terminal shows them. Exit code 1 when a link cannot be read.
#include "winlib/ComPtr.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string ToUtf8(const std::string& ansi) {
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    if (wide <= 0)
        return ansi;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &text[0], wide);
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
    utf8.resize(utf8.empty() ? 0 : utf8.size() - 1);
    return utf8;
}

bool PrintLink(const char* linkPath) {
    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  link.ReceiveVoid())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())))
        return false;
    wchar_t widePath[MAX_PATH * 2] = {};
    if (::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH * 2) == 0)
        return false;
    if (FAILED(file->Load(widePath, STGM_READ)))
        return false;
    char target[MAX_PATH] = {};
    char arguments[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)))
        return false;
    link->GetArguments(arguments, MAX_PATH);
    link->GetWorkingDirectory(folder, MAX_PATH);
    std::printf("%s -> %s", ToUtf8(linkPath).c_str(), ToUtf8(target).c_str());
    if (arguments[0] != '\0')
        std::printf(" %s", ToUtf8(arguments).c_str());
    if (folder[0] != '\0')
        std::printf("  (in %s)", ToUtf8(folder).c_str());
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ComInitialization com;
    if (!com.Succeeded()) {
        std::fprintf(stderr, "LinkInfo: COM could not be initialised\n");
        return 1;
    }
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        if (!PrintLink(argv[i])) {
            std::fprintf(stderr, "LinkInfo: cannot read %s\n", ToUtf8(argv[i]).c_str());
            result = 1;
        }
    }
    return result;
}
