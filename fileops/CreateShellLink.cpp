#include "fileops/CreateShellLink.h"

#include "text/WideText.h"
#include "winlib/ComPtr.h"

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
