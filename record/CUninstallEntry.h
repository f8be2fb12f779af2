// The application's entry in Windows' list of installed programs (Apps & features): a key named
// after the application under Software\Microsoft\Windows\CurrentVersion\Uninstall, in HKLM for
// an installation for all users, in HKCU for one user.
#pragma once

#include <windows.h>

#include <string>

class CUninstallEntry {
public:
    struct Values {
        std::string displayName;
        std::string displayVersion;
        std::string publisher;
        std::string displayIcon;
        std::string installLocation;
        std::string uninstallString;
        std::string quietUninstallString;
        DWORD estimatedSizeKb = 0;
    };

    // "HKLM" or "HKCU", as the uninstall list names the root.
    static const char* RootName(bool allUsers) { return allUsers ? "HKLM" : "HKCU"; }
    // Null for any other name.
    static HKEY RootKey(const std::string& rootName);
    static std::string KeyPath(const std::string& name);

    // Creates or opens the key and sets every value (NoModify and NoRepair as 1). createdNew
    // tells whether the key was made now, so that a rollback removes only a key of its own;
    // madeUninstallKey whether ...\CurrentVersion\Uninstall itself was made now (a new user's
    // HKCU has none until a program registers there), so that it goes when it is left empty.
    static bool Register(const std::string& rootName, const std::string& name,
                         const Values& values, bool& createdNew, bool& madeUninstallKey);
    // Removes the key with its values; a key that is not there counts as removed.
    static bool Remove(const std::string& rootName, const std::string& name);
    // Removes ...\CurrentVersion\Uninstall of the root when it holds no key and no value; one
    // that holds anything, or is not there, counts as done.
    static bool RemoveUninstallKeyIfEmpty(const std::string& rootName);
    static bool Exists(const std::string& rootName, const std::string& name);
};
