#include "CPrivateTempFolder.h"

#include "fileops/PlatformPaths.h"
#include "text/WideText.h"

#include <windows.h>
// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

#include <vector>

// Exported by advapi32 as SystemFunction036; the name that the SDK gives it needs ntsecapi.h,
// which mingw's headers declare with the wrong calling convention on some versions.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace {

constexpr DWORD kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

bool IsElevated(HANDLE token) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

// The SIDs that may use the folder, as byte buffers.
bool AllowedSids(std::vector<std::vector<unsigned char>>& sids) {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return false;
    UniqueKernelHandle token(rawToken);
    if (IsElevated(token.Get())) {
        for (WELL_KNOWN_SID_TYPE type : {WinBuiltinAdministratorsSid, WinLocalSystemSid}) {
            std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
            DWORD size = static_cast<DWORD>(sid.size());
            if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size))
                return false;
            sids.push_back(sid);
        }
        return true;
    }
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size))
        return false;
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const unsigned char* bytes = static_cast<const unsigned char*>(user);
    sids.emplace_back(bytes, bytes + ::GetLengthSid(user));
    return true;
}

} // namespace

CPrivateTempFolder::~CPrivateTempFolder() {
    // The folder is ours alone: nothing else can have put a file or a link into it.
    if (!file_.empty())
        DeleteFileAt(file_);
    if (!path_.empty())
        RemoveFolderAt(path_);
}

namespace {

// A protected DACL that grants access to the installing account only (see the header), in
// descriptor, whose ACL lives in aclBuffer.
bool MakePrivateDescriptor(std::vector<unsigned char>& aclBuffer, SECURITY_DESCRIPTOR& descriptor) {
    std::vector<std::vector<unsigned char>> sids;
    if (!AllowedSids(sids))
        return false;
    DWORD aclSize = sizeof(ACL);
    for (const auto& sid : sids)
        aclSize += sizeof(ACCESS_ALLOWED_ACE) + static_cast<DWORD>(sid.size());
    aclBuffer.assign(aclSize, 0);
    PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
    if (!::InitializeAcl(acl, aclSize, ACL_REVISION))
        return false;
    for (auto& sid : sids) {
        if (!::AddAccessAllowedAceEx(acl, ACL_REVISION, kInherit, GENERIC_ALL, sid.data()))
            return false;
    }
    return ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
           // Protected: nothing is inherited from the temporary path's own, wider DACL.
           ::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

// "<prefix>" and 32 random hexadecimal digits.
bool RandomName(const char* prefix, std::string& name) {
    unsigned char random[16];
    if (!SystemFunction036(random, sizeof random))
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

bool CPrivateTempFolder::Create() {
    std::string parent;
    std::string name;
    if (!TemporaryFolderPath(parent) || !RandomName("Quendo-", name))
        return false;
    std::vector<unsigned char> aclBuffer;
    SECURITY_DESCRIPTOR descriptor;
    if (!MakePrivateDescriptor(aclBuffer, descriptor))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};

    const std::string path = parent + name;
    if (path.size() >= MAX_PATH || !CreateFolderAt(path, &attributes))
        return false;
    path_ = path;
    return true;
}

HANDLE CPrivateTempFolder::CreatePrivateFile(const char* prefix, const char* extension,
                                             std::string& path) {
    std::string parent;
    std::string name;
    if (!TemporaryFolderPath(parent) || !RandomName(prefix, name))
        return INVALID_HANDLE_VALUE;
    std::vector<unsigned char> aclBuffer;
    SECURITY_DESCRIPTOR descriptor;
    if (!MakePrivateDescriptor(aclBuffer, descriptor))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    const std::string file = parent + name + extension;
    if (file.size() >= MAX_PATH)
        return INVALID_HANDLE_VALUE;
    // CREATE_NEW: a name someone has taken meanwhile is never opened.
    HANDLE handle = CreateFileAt(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (handle != INVALID_HANDLE_VALUE)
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
    // The folder's name has come from TemporaryFolderPath, so the file's has a Shift-JIS form
    // as well; a name without one is not made.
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
