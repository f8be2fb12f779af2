#include "fileops/CreateShellLink.h"

#include "text/WideText.h"
#include "winlib/ComPtr.h"
#include "winlib/UniqueHandle.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

bool CreateShellLink(const char* targetPath, const char* linkPath) {
    if (targetPath == nullptr || linkPath == nullptr)
        return false;

    // The wide link object: the ANSI one would read the Shift-JIS paths in the ANSI code page.
    // A link path that does not fit MAX_PATH with its terminator is refused rather than cut
    // short.
    const std::wstring wideTarget = WideFromShiftJis(targetPath);
    const std::wstring wideLink = WideFromShiftJis(linkPath);
    if (wideLink.empty() || wideLink.size() >= MAX_PATH)
        return false;

    ComInitialization com;
    if (!com.Succeeded())
        return false;

    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.ReceiveVoid())))
        return false;
    // Neither result decides: the link is judged by whether it can be saved.
    link->SetPath(wideTarget.c_str());
    link->SetDescription(L"");

    ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())))
        return false;
    return SUCCEEDED(persist->Save(wideLink.c_str(), TRUE));
}

bool ReadShellLinkTarget(const char* linkPath, std::string& target) {
    target.clear();
    if (linkPath == nullptr)
        return false;
    ComInitialization com;
    if (!com.Succeeded())
        return false;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> persist;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.ReceiveVoid())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())) ||
        FAILED(persist->Load(WideFromShiftJis(linkPath).c_str(), STGM_READ)))
        return false;
    // Not GetPath: Wine keeps the path of the link's location block in the ANSI code page only,
    // so a Japanese target reads back as "?" on a system that is not Japanese; the item id list
    // holds the right names.
    PIDLIST_ABSOLUTE rawList = nullptr;
    if (FAILED(link->GetIDList(&rawList)) || rawList == nullptr)
        return false;
    UniqueItemIdList list(rawList);
    wchar_t path[MAX_PATH] = {};
    return ::SHGetPathFromIDListW(list.Get(), path) && ShiftJisFromWide(path, target);
}
