// A DLL of the system, loaded at run time from the system folder and from nowhere else.
//
// The installer starts from a downloads folder and Purgo's copy from a temporary one: folders
// where someone else may have left a DLL named like a system one, which the loader would take
// from the program's own folder before the system's. So the two programs import at load time
// only known DLLs (which the loader maps from the system folder whatever the search order) and
// comctl32 through the manifest's side-by-side dependency (cmake/check-imports.sh holds them to
// that); the first thing each does is RestrictSearch; and every other DLL is loaded by name
// through this class. Owns the module: it is released when the object ends.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

class CSystemLibrary {
public:
    // Takes every folder but the system folder out of the search for DLLs that are loaded
    // later, by this program or by a system DLL on its behalf (SetDefaultDllDirectories with
    // LOAD_LIBRARY_SEARCH_SYSTEM32; Windows 8 and later, and 7 with KB2533623). Where the
    // system lacks it, at least the current directory is taken out (SetDllDirectoryW).
    static void RestrictSearch();

    // Loads name (a file name such as L"bcrypt.dll") from the system folder, the DLLs it imports
    // from there as well. False, GetLastError saying why, when it is not there.
    bool Load(const wchar_t* name);

    // The address of an export of the loaded DLL as a pointer of type Function, or null.
    template <typename Function> Function Get(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(Address(name)));
    }

private:
    FARPROC Address(const char* name) const;

    UniqueModule module_;
};
