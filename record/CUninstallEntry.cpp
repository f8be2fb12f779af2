#include "record/CUninstallEntry.h"

#include "text/TextHelpers.h"
#include "text/WideText.h"

// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

namespace {

// The values are stored as UTF-16, as Apps & features reads them: stored through the A
// functions they would be read in the ANSI code page.
bool SetText(HKEY key, const wchar_t* name, const std::string& value) {
    const std::wstring wide = WideFromShiftJis(value);
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                            static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const wchar_t* name, DWORD value) {
    return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value) == ERROR_SUCCESS;
}

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::wstring WideKeyPath(const std::string& name) {
    return WideFromShiftJis(CUninstallEntry::KeyPath(name));
}

// Counts the subkeys and values of the Uninstall key; the result of opening it.
LONG CountUninstallKeyContents(HKEY root, DWORD& contents) {
    HKEY raw = nullptr;
    const LONG result =
        ::RegOpenKeyExW(root, WideFromShiftJis(kUninstallKey).c_str(), 0, KEY_QUERY_VALUE, &raw);
    if (result != ERROR_SUCCESS)
        return result;
    UniqueRegistryKey key(raw);
    DWORD subKeys = 0;
    DWORD values = 0;
    const LONG query = ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    contents = subKeys + values;
    return query;
}

} // namespace

HKEY CUninstallEntry::RootKey(const std::string& rootName) {
    if (rootName == "HKLM")
        return HKEY_LOCAL_MACHINE;
    if (rootName == "HKCU")
        return HKEY_CURRENT_USER;
    return nullptr;
}

std::string CUninstallEntry::KeyPath(const std::string& name) {
    return std::string(kUninstallKey) + "\\" + name;
}

bool CUninstallEntry::Register(const std::string& rootName, const std::string& name,
                               const Values& values, bool& createdNew, bool& madeUninstallKey) {
    createdNew = false;
    madeUninstallKey = false;
    HKEY root = RootKey(rootName);
    // A name with a double-byte character whose trail byte is 0x5C (表) is one key, not two.
    if (root == nullptr || name.empty() || MbsFindChar(name, '\\') != std::string::npos)
        return false;
    // The parent first, on its own: RegCreateKeyExW makes missing parents silently and tells
    // only about the last key, and a fresh profile's HKCU has no Uninstall key.
    HKEY raw = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(root, WideFromShiftJis(kUninstallKey).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE,
                          KEY_CREATE_SUB_KEY, nullptr, &raw, &disposition) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey parent(raw);
    madeUninstallKey = disposition == REG_CREATED_NEW_KEY;
    raw = nullptr;
    if (::RegCreateKeyExW(parent.Get(), WideFromShiftJis(name).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw,
                          &disposition) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey key(raw);
    createdNew = disposition == REG_CREATED_NEW_KEY;
    return SetText(key.Get(), L"DisplayName", values.displayName) &&
           SetText(key.Get(), L"DisplayVersion", values.displayVersion) &&
           SetText(key.Get(), L"Publisher", values.publisher) &&
           SetText(key.Get(), L"DisplayIcon", values.displayIcon) &&
           SetText(key.Get(), L"InstallLocation", values.installLocation) &&
           SetNumber(key.Get(), L"EstimatedSize", values.estimatedSizeKb) &&
           SetText(key.Get(), L"UninstallString", values.uninstallString) &&
           SetText(key.Get(), L"QuietUninstallString", values.quietUninstallString) &&
           SetNumber(key.Get(), L"NoModify", 1) && SetNumber(key.Get(), L"NoRepair", 1);
}

bool CUninstallEntry::Remove(const std::string& rootName, const std::string& name) {
    HKEY root = RootKey(rootName);
    if (root == nullptr || name.empty() || MbsFindChar(name, '\\') != std::string::npos)
        return false;
    // The entry has values only, no subkeys, so RegDeleteKeyW removes it whole.
    const LONG result = ::RegDeleteKeyW(root, WideKeyPath(name).c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool CUninstallEntry::RemoveUninstallKeyIfEmpty(const std::string& rootName) {
    HKEY root = RootKey(rootName);
    if (root == nullptr)
        return false;
    DWORD contents = 0;
    LONG result = CountUninstallKeyContents(root, contents);
    if (result == ERROR_FILE_NOT_FOUND)
        return true;
    if (result != ERROR_SUCCESS)
        return false;
    if (contents != 0)
        return true;
    result = ::RegDeleteKeyW(root, WideFromShiftJis(kUninstallKey).c_str());
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
        return true;
    // The delete is refused for a key that has subkeys: another program has registered since
    // the count, and the key is its now.
    return CountUninstallKeyContents(root, contents) == ERROR_SUCCESS && contents != 0;
}

bool CUninstallEntry::Exists(const std::string& rootName, const std::string& name) {
    HKEY root = RootKey(rootName);
    HKEY raw = nullptr;
    if (root == nullptr ||
        ::RegOpenKeyExW(root, WideKeyPath(name).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey key(raw);
    return true;
}
