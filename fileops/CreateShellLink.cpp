#include "fileops/CreateShellLink.h"

#include "winlib/ComPtr.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

bool CreateShellLink(const char* targetPath, const char* linkPath) {
    if (targetPath == nullptr || linkPath == nullptr)
        return false;

    ComInitialization com;
    if (!com.Succeeded())
        return false;

    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  link.ReceiveVoid())))
        return false;
    // Neither result decides: the link is judged by whether it can be saved.
    link->SetPath(targetPath);
    link->SetDescription("");

    ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())))
        return false;

    // IPersistFile takes wide paths only. A path that does not fit MAX_PATH with its terminator
    // makes the conversion fail (0) rather than be cut short.
    wchar_t widePath[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, linkPath, -1, widePath, MAX_PATH) == 0)
        return false;

    return SUCCEEDED(persist->Save(widePath, TRUE));
}
