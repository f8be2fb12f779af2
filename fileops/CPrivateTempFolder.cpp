#include "fileops/CPrivateTempFolder.h"

#include "fileops/CFolderSecurity.h"
#include "fileops/CSystemLibrary.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"

#include <bcrypt.h>

namespace {

// "<prefix>" and 32 random hexadecimal digits. The bytes come from bcrypt.dll, loaded at run
// time from the system folder: advapi32's RtlGenRandom (SystemFunction036) is forwarded to
// cryptbase.dll, which as an import would be looked up beside the program first.
bool RandomName(const char* prefix, std::string& name) {
    CSystemLibrary bcrypt;
    if (!bcrypt.Load(L"bcrypt.dll"))
        return false;
    const auto generate = bcrypt.Get<decltype(&::BCryptGenRandom)>("BCryptGenRandom");
    unsigned char random[16];
    if (generate == nullptr ||
        !BCRYPT_SUCCESS(generate(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return false;
    static const char kHexDigits[] = "0123456789abcdef";
    name = prefix;
    for (unsigned char byte : random) {
        name += kHexDigits[byte >> 4];
        name += kHexDigits[byte & 0xF];
    }
    return true;
}

} // namespace

CPrivateTempFolder::~CPrivateTempFolder() {
    if (kept_)
        return;
    // The folder is ours alone: nothing else can have put a file or a link into it.
    if (!file_.empty())
        DeleteFileAt(file_);
    if (!path_.empty())
        RemoveFolderAt(path_);
}

bool CPrivateTempFolder::ParentFor(const CRunningAccount& account, std::string& parent) {
    return account.IsElevated() ? SystemTemporaryFolderPath(parent) : TemporaryFolderPath(parent);
}

bool CPrivateTempFolder::Create() {
    CRunningAccount account;
    return account.Read() && Create(account);
}

bool CPrivateTempFolder::Create(const CRunningAccount& account) {
    std::string parent;
    std::string name;
    CFolderSecurity security;
    if (!path_.empty() || !ParentFor(account, parent) || !RandomName("Quendo-", name) ||
        !security.MakePrivate(account))
        return false;
    const std::string path = parent + name;
    // CreateDirectoryW fails on a folder that exists: a name someone took first is never used.
    if (path.size() >= MAX_PATH || !CreateFolderAt(path, security.Attributes()))
        return false;
    path_ = path;
    return true;
}

UniqueFile CPrivateTempFolder::CreateFileIn(const char* name, DWORD access, DWORD share,
                                            DWORD flags, std::string& path) {
    if (path_.empty() || name == nullptr || *name == '\0' ||
        MbsFindChar(name, '\\') != std::string::npos) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return UniqueFile();
    }
    const std::string file = JoinPath(path_, name);
    if (file.size() >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return UniqueFile();
    }
    UniqueFile handle(CreateFileAt(file, access, share, nullptr, CREATE_NEW, flags));
    if (handle)
        path = file;
    return handle;
}

bool CPrivateTempFolder::MakeFile(const char* prefix, std::string& path) {
    UniqueFile file;
    return MakeFile(prefix, path, file);
}

bool CPrivateTempFolder::MakeFile(const char* prefix, std::string& path, UniqueFile& file) {
    wchar_t name[MAX_PATH] = {};
    // With a number of its own GetTempFileNameW only forms the name: the folder is this run's
    // and new, so the first name is free, and CREATE_NEW takes no file that is there.
    if (path_.empty() || !file_.empty() ||
        ::GetTempFileNameW(WideFromShiftJis(path_).c_str(), WideFromShiftJis(prefix).c_str(), 1,
                           name) == 0)
        return false;
    // The folder's name has a Shift-JIS form (the parent's query and the name made sure), so the
    // file's has one as well; a name without one is not made.
    std::string made;
    if (!ShiftJisFromWide(name, made))
        return false;
    file.Reset(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file)
        return false;
    file_ = made;
    path = file_;
    return true;
}
