// The application's entry in Windows' list of installed programs (Apps & features): a key named
// after the application under Software\Microsoft\Windows\CurrentVersion\Uninstall, in HKLM for
// an installation for all users, in HKCU for one user.
//
// There is one entry per name and root, so the entry follows the newest installation: a second
// installation into another folder takes it over, and each Purgo removes the entry only while it
// names Purgo's own installation folder (InstallLocation).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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

    // What a key held before a run wrote into it, so that a rollback can put it back: whether
    // it existed, and each of its values as it was stored.
    struct Snapshot {
        struct Value {
            std::wstring name;
            DWORD type;
            std::vector<unsigned char> data;
        };
        bool existed = false;
        std::vector<Value> values;
        // ...\CurrentVersion\Uninstall itself was there: a new user's HKCU has none until a
        // program registers there, and one that the run made goes with the entry when empty.
        bool uninstallKeyExisted = true;
    };
    // Reads the key's values. False when the key exists but cannot be read whole.
    static bool Capture(const std::string& rootName, const std::string& name, Snapshot& snapshot);
    // Puts the key back as captured: removes it when it did not exist, otherwise removes every
    // value and writes the captured ones again.
    static bool Restore(const std::string& rootName, const std::string& name,
                        const Snapshot& snapshot);
    // The installation folder the key names (InstallLocation), or "" when it names none.
    static std::string InstallLocation(const std::string& rootName, const std::string& name);

    // Creates or opens the key and sets every value (NoModify and NoRepair as 1). A value that
    // cannot be written fails the call with the key left as far as it got: Capture beforehand.
    static bool Register(const std::string& rootName, const std::string& name,
                         const Values& values);
    // Removes the key with its values; a key that is not there counts as removed.
    static bool Remove(const std::string& rootName, const std::string& name);
    // Removes ...\CurrentVersion\Uninstall of the root when it holds no key and no value; one
    // that holds anything, or is not there, counts as done.
    static bool RemoveUninstallKeyIfEmpty(const std::string& rootName);
    static bool Exists(const std::string& rootName, const std::string& name);
};
