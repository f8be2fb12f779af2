/*
 * Writes, deletes and looks up one program's key under the Windows Uninstall branch, in HKLM or
 * HKCU. Each public operation first turns the root's name into a registry handle and then builds
 * the key path from the entry name. No state is kept between calls, so the caller passes the same
 * root and name each time.
 */
#include "engine/CUninstallEntry.h"

// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

namespace {

bool SetText(HKEY key, const char* name, const std::string& value) {
    // The size counts the terminating zero, which REG_SZ data must include: "1.0" is stored as 4
    // bytes.
    return ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char* name, DWORD value) {
    return ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value) == ERROR_SUCCESS;
}

} // namespace

// The match is exact, so "hklm" gives null, which callers must test before using the root.
HKEY CUninstallEntry::RootKey(const std::string& rootName) {
    if (rootName == "HKLM")
        return HKEY_LOCAL_MACHINE;
    if (rootName == "HKCU")
        return HKEY_CURRENT_USER;
    return nullptr;
}

std::string CUninstallEntry::KeyPath(const std::string& name) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

bool CUninstallEntry::Register(const std::string& rootName, const std::string& name,
                               const Values& values, bool& createdNew) {
    createdNew = false;
    HKEY root = RootKey(rootName);
    // An empty name would address the Uninstall key itself, and "a\b" a key b nested below a.
    if (root == nullptr || name.empty() || name.find('\\') != std::string::npos)
        return false;
    HKEY raw = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExA(root, KeyPath(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &raw, &disposition) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey key(raw);
    // Set before the values are written, so a false return can still come with createdNew true:
    // the key then exists with the values written before the first failure.
    createdNew = disposition == REG_CREATED_NEW_KEY;
    return SetText(key.Get(), "DisplayName", values.displayName) &&
           SetText(key.Get(), "DisplayVersion", values.displayVersion) &&
           SetText(key.Get(), "Publisher", values.publisher) &&
           SetText(key.Get(), "DisplayIcon", values.displayIcon) &&
           SetText(key.Get(), "InstallLocation", values.installLocation) &&
           SetNumber(key.Get(), "EstimatedSize", values.estimatedSizeKb) &&
           SetText(key.Get(), "UninstallString", values.uninstallString) &&
           SetText(key.Get(), "QuietUninstallString", values.quietUninstallString) &&
           SetNumber(key.Get(), "NoModify", 1) && SetNumber(key.Get(), "NoRepair", 1);
}

bool CUninstallEntry::Remove(const std::string& rootName, const std::string& name) {
    HKEY root = RootKey(rootName);
    if (root == nullptr || name.empty() || name.find('\\') != std::string::npos)
        return false;
    // The entry has values only, no subkeys, so RegDeleteKeyA removes it whole.
    const LONG result = ::RegDeleteKeyA(root, KeyPath(name).c_str());
    // A key that is already gone counts as removed, so a repeated call succeeds.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// False means only that the key could not be opened for reading, whatever the reason.
bool CUninstallEntry::Exists(const std::string& rootName, const std::string& name) {
    HKEY root = RootKey(rootName);
    HKEY raw = nullptr;
    if (root == nullptr ||
        ::RegOpenKeyExA(root, KeyPath(name).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey key(raw);
    return true;
}
