#include "record/CUninstallEntry.h"

#include "text/TextHelpers.h"
#include "text/WideText.h"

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
                               const Values& values) {
    HKEY root = RootKey(rootName);
    // A name with a double-byte character whose trail byte is 0x5C (表) is one key, not two.
    if (root == nullptr || name.empty() || MbsFindChar(name, '\\') != std::string::npos)
        return false;
    // RegCreateKeyExW makes a missing Uninstall key silently (a fresh profile's HKCU has none):
    // Capture has told beforehand whether it was there.
    HKEY raw = nullptr;
    if (::RegCreateKeyExW(root, WideKeyPath(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS)
        return false;
    UniqueRegistryKey key(raw);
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

namespace {

// The key of an entry, opened with access; null when it is not there or the name is no entry's.
HKEY OpenEntry(const std::string& rootName, const std::string& name, REGSAM access) {
    HKEY root = CUninstallEntry::RootKey(rootName);
    HKEY raw = nullptr;
    if (root == nullptr || name.empty() || MbsFindChar(name, '\\') != std::string::npos ||
        ::RegOpenKeyExW(root, WideKeyPath(name).c_str(), 0, access, &raw) != ERROR_SUCCESS)
        return nullptr;
    return raw;
}

} // namespace

bool CUninstallEntry::Capture(const std::string& rootName, const std::string& name,
                              Snapshot& snapshot) {
    snapshot = Snapshot();
    HKEY root = RootKey(rootName);
    if (root == nullptr)
        return false;
    DWORD contents = 0;
    snapshot.uninstallKeyExisted = CountUninstallKeyContents(root, contents) != ERROR_FILE_NOT_FOUND;
    UniqueRegistryKey key(OpenEntry(rootName, name, KEY_QUERY_VALUE));
    if (!key)
        return true;
    snapshot.existed = true;
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                           &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0; index < count; ++index) {
        Snapshot::Value value;
        value.name.resize(longestName + 1);
        value.data.resize(longestData);
        DWORD nameLength = longestName + 1;
        DWORD dataSize = longestData;
        if (::RegEnumValueW(key.Get(), index, &value.name[0], &nameLength, nullptr, &value.type,
                            value.data.data(), &dataSize) != ERROR_SUCCESS)
            return false;
        value.name.resize(nameLength);
        value.data.resize(dataSize);
        snapshot.values.push_back(std::move(value));
    }
    return true;
}

bool CUninstallEntry::Restore(const std::string& rootName, const std::string& name,
                              const Snapshot& snapshot) {
    if (!snapshot.existed)
        return Remove(rootName, name) &&
               (snapshot.uninstallKeyExisted || RemoveUninstallKeyIfEmpty(rootName));
    UniqueRegistryKey key(OpenEntry(rootName, name, KEY_QUERY_VALUE | KEY_SET_VALUE));
    if (!key)
        return false;
    // Every value now there goes, whether the run wrote it or not: the captured ones come back.
    // A value name holds at most 16383 characters.
    std::wstring valueName(16384, L'\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(valueName.size());
        const LONG found = ::RegEnumValueW(key.Get(), 0, &valueName[0], &length, nullptr, nullptr,
                                           nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS)
            break;
        if (found != ERROR_SUCCESS || ::RegDeleteValueW(key.Get(), valueName.c_str()) != ERROR_SUCCESS)
            return false;
    }
    for (const Snapshot::Value& value : snapshot.values) {
        if (::RegSetValueExW(key.Get(), value.name.c_str(), 0, value.type, value.data.data(),
                             static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

std::string CUninstallEntry::InstallLocation(const std::string& rootName,
                                             const std::string& name) {
    UniqueRegistryKey key(OpenEntry(rootName, name, KEY_QUERY_VALUE));
    wchar_t value[MAX_PATH + 1] = {};
    DWORD size = sizeof value - sizeof value[0];
    DWORD type = 0;
    std::string location;
    if (key &&
        ::RegQueryValueExW(key.Get(), L"InstallLocation", nullptr, &type,
                           reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        ShiftJisFromWide(value, location);
    return location;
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
