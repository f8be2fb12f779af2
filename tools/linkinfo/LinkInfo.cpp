// LinkInfo: prints the target, arguments and working folder of shell links (.lnk files), one
// line each, as "<link> -> <target>". The demo command uses it to show what the installer made.
//
//   LinkInfo <link.lnk>...
//
// Paths are read from the wide command line and the wide link object, so a Japanese name is
// right whatever the ANSI code page, and printed as UTF-8 so that a Linux terminal shows them.
// Exit code 1 when a link cannot be read.
#include "winlib/ComPtr.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <cstdio>
#include <string>

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

bool PrintLink(const wchar_t* linkPath) {
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.ReceiveVoid())))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())))
        return false;
    if (FAILED(file->Load(linkPath, STGM_READ)))
        return false;
    wchar_t target[MAX_PATH] = {};
    wchar_t arguments[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    // The item id list first, as the shell resolves a link: Wine keeps the path of the link's
    // location block in the ANSI code page only, so under another code page than the one the
    // link was made in, GetPath gives "?" for the characters that page lacks.
    PIDLIST_ABSOLUTE rawList = nullptr;
    UniqueItemIdList list(SUCCEEDED(link->GetIDList(&rawList)) ? rawList : nullptr);
    if ((!list || !::SHGetPathFromIDListW(list.Get(), target)) &&
        FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)))
        return false;
    link->GetArguments(arguments, MAX_PATH);
    link->GetWorkingDirectory(folder, MAX_PATH);
    std::printf("%s -> %s", ToUtf8(linkPath).c_str(), ToUtf8(target).c_str());
    if (arguments[0] != L'\0')
        std::printf(" %s", ToUtf8(arguments).c_str());
    if (folder[0] != L'\0')
        std::printf("  (in %s)", ToUtf8(folder).c_str());
    std::printf("\n");
    return true;
}

// CommandLineToArgvW's array is freed with LocalFree.
struct ArgumentArrayTraits {
    using Type = LPWSTR*;
    static Type Empty() { return nullptr; }
    static void Close(Type array) { ::LocalFree(array); }
};

} // namespace

int main() {
    ComInitialization com;
    if (!com.Succeeded()) {
        std::fprintf(stderr, "LinkInfo: COM could not be initialised\n");
        return 1;
    }
    int count = 0;
    UniqueHandle<ArgumentArrayTraits> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!arguments) {
        std::fprintf(stderr, "LinkInfo: the command line cannot be read\n");
        return 1;
    }
    int result = 0;
    for (int i = 1; i < count; ++i) {
        if (!PrintLink(arguments.Get()[i])) {
            std::fprintf(stderr, "LinkInfo: cannot read %s\n", ToUtf8(arguments.Get()[i]).c_str());
            result = 1;
        }
    }
    return result;
}
