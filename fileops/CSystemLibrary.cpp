#include "fileops/CSystemLibrary.h"

void CSystemLibrary::RestrictSearch() {
    // Looked up rather than imported: an import would keep the programs from starting on a
    // Windows 7 without the update. kernel32 is loaded in every process.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories == nullptr ||
        !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::SetDllDirectoryW(L"");
}

bool CSystemLibrary::Load(const wchar_t* name) {
    // The flag covers the DLL's own imports too.
    module_.Reset(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (module_ || ::GetLastError() != ERROR_INVALID_PARAMETER)
        return module_.IsValid();
    // A system without the search flags (Windows 7 without KB2533623) refuses them as an invalid
    // parameter: the full path then, with the search for the DLL's imports starting in its own
    // folder rather than in the program's.
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + ::lstrlenW(name) >= MAX_PATH)
        return false;
    path[length] = L'\\';
    ::lstrcpyW(path + length + 1, name);
    module_.Reset(::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    return module_.IsValid();
}

FARPROC CSystemLibrary::Address(const char* name) const {
    return module_ ? ::GetProcAddress(module_.Get(), name) : nullptr;
}
