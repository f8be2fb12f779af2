#include "winlib/CApplication.h"

#include "fileops/TextHelpers.h"

#include <vector>

namespace {
CApplication* currentApplication = nullptr;

std::string ModuleFileName() {
    // GetModuleFileNameA truncates silently when the buffer is short: the result then fills
    // the buffer exactly, and a bigger buffer is tried.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD length =
            ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        if (buffer.size() >= 32768)
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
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
    return ::MessageBoxA(owner, text,
                         application != nullptr ? application->GetTitle().c_str() : nullptr, type);
}
