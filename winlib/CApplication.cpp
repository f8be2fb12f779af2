#include "winlib/CApplication.h"

#include "text/TextHelpers.h"
#include "text/WideText.h"

#include <vector>

namespace {
CApplication* currentApplication = nullptr;

// The program's file name, without its folder, in Shift-JIS; "" when the name has no Shift-JIS
// form. Only the name makes the title, so a folder that Shift-JIS cannot hold (the installer
// started from a download folder named in another script) does not take the title away.
std::string ModuleFileName() {
    // GetModuleFileNameW truncates silently when the buffer is short: the result then fills
    // the buffer exactly, and a bigger buffer is tried.
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size() || buffer.size() >= 32768)
            break;
        buffer.resize(buffer.size() * 2);
    }
    DWORD start = length;
    while (start > 0 && buffer[start - 1] != L'\\')
        --start;
    std::string name;
    ShiftJisFromWide(buffer.data() + start, length - start, name);
    return name;
}
} // namespace

CApplication::CApplication() : title_(TitleFromPath(ModuleFileName())) {
    currentApplication = this;
}

CApplication::~CApplication() {
    if (currentApplication == this)
        currentApplication = nullptr;
}

BOOL CApplication::InitInstance() {
    return FALSE;
}

std::string CApplication::TitleFromPath(const std::string& path) {
    std::size_t slash = MbsFindLastChar(path, '\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = MbsFindLastChar(name, '.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

CApplication* GetApplication() {
    return currentApplication;
}

int AppMessageBox(HWND owner, const char* text, UINT type) {
    CApplication* application = GetApplication();
    const std::wstring wideText = WideFromShiftJis(text != nullptr ? text : "");
    if (application == nullptr)
        return ::MessageBoxW(owner, wideText.c_str(), nullptr, type);
    const std::wstring title = WideFromShiftJis(application->GetTitle());
    return ::MessageBoxW(owner, wideText.c_str(), title.c_str(), type);
}
