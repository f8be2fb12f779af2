#include "fileops/CWriteAccessCheck.h"

#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"
#include "winlib/UniqueHandle.h"

#include <aclapi.h>

namespace {

// Every right that changes an object or what it holds.
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                WRITE_OWNER;
// The rights on a folder above the destination that let its holder move the folder, or the
// next one down, aside.
constexpr DWORD kReplaceRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// The descriptor that GetNamedSecurityInfoW allocates is freed with LocalFree.
struct LocalDescriptorTraits {
    using Type = PSECURITY_DESCRIPTOR;
    static Type Empty() { return nullptr; }
    static void Close(Type descriptor) { ::LocalFree(descriptor); }
};

// The trusted accounts of account, then two stand-ins: CREATOR OWNER becomes the account that
// makes an object inside, which must be trusted to make it; OWNER RIGHTS applies to the owner,
// which is checked on its own.
std::array<CRunningAccount::Sid, 6> TrustedOf(const CRunningAccount& account) {
    const std::array<CRunningAccount::Sid, 4> own = account.Trusted();
    return {own[0],
            own[1],
            own[2],
            own[3],
            CRunningAccount::WellKnown(WinCreatorOwnerSid),
            CRunningAccount::OwnerRights()};
}

} // namespace

CWriteAccessCheck::CWriteAccessCheck() {
    CRunningAccount account;
    if (account.Read()) {
        trusted_ = TrustedOf(account);
        known_ = true;
    }
}

CWriteAccessCheck::CWriteAccessCheck(const CRunningAccount& account)
    : known_(true), trusted_(TrustedOf(account)) {}

CWriteAccessCheck::Result CWriteAccessCheck::Check(const std::string& path) const {
    return CheckPath(path, kChangeRights, true);
}

CWriteAccessCheck::Result CWriteAccessCheck::Check(PSECURITY_DESCRIPTOR descriptor) const {
    return Decide(descriptor, kChangeRights, true);
}

CWriteAccessCheck::Result CWriteAccessCheck::CheckDestination(const std::string& folder,
                                                              std::string& failedFolder) const {
    std::string path;
    if (!FullPathOf(folder, path)) {
        failedFolder = folder;
        return kUnreadable;
    }
    RemoveBackslash(path);
    // The destination itself with every right; above it, what would let someone swap it, by
    // the entries that apply to the folder itself (not those that only new objects inherit).
    DWORD rights = kChangeRights;
    bool inheritOnlyToo = true;
    for (;;) {
        const Result result = CheckPath(path, rights, inheritOnlyToo);
        if (result != kProtected && result != kMissing) {
            failedFolder = path;
            return result;
        }
        const std::size_t backslash = MbsFindLastChar(path, '\\');
        if (IsRoot(path) || backslash == std::string::npos)
            return kProtected;
        // The parent; a drive's root keeps its backslash (C:\ for C:\a).
        path.erase(backslash + 1);
        if (!IsRoot(path))
            path.erase(backslash);
        rights = kReplaceRights;
        inheritOnlyToo = false;
    }
}

CWriteAccessCheck::Result CWriteAccessCheck::CheckPath(const std::string& path, DWORD rights,
                                                       bool inheritOnlyToo) const {
    PSECURITY_DESCRIPTOR raw = nullptr;
    const DWORD error =
        ::GetNamedSecurityInfoW(WideFromShiftJis(path).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &raw);
    UniqueHandle<LocalDescriptorTraits> descriptor(raw);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return kMissing;
    if (error != ERROR_SUCCESS || !descriptor)
        return kUnreadable;
    return Decide(descriptor.Get(), rights, inheritOnlyToo);
}

CWriteAccessCheck::Result CWriteAccessCheck::Decide(PSECURITY_DESCRIPTOR descriptor, DWORD rights,
                                                    bool inheritOnlyToo) const {
    if (!known_)
        return kUnreadable;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    BOOL daclDefaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &daclDefaulted))
        return kUnreadable;
    if (owner == nullptr || !IsTrusted(owner))
        return kOpenToOthers;
    // No DACL, or a null one: no access is checked at all.
    if (!present || dacl == nullptr)
        return kOpenToOthers;
    GENERIC_MAPPING fileMapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                   FILE_ALL_ACCESS};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace))
            return kUnreadable;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
        if (!inheritOnlyToo && (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        PSID sid = nullptr;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
            // Both begin as ACCESS_ALLOWED_ACE does.
            sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
            break;
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Not used on files; whoever they name is taken as untrusted.
            break;
        default:
            // Denials and audit entries grant nothing.
            continue;
        }
        DWORD mask = static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
        ::MapGenericMask(&mask, &fileMapping);
        if ((mask & rights) != 0 && (sid == nullptr || !IsTrusted(sid)))
            return kOpenToOthers;
    }
    return kProtected;
}

bool CWriteAccessCheck::IsTrusted(PSID sid) const {
    if (!::IsValidSid(sid))
        return false;
    for (const CRunningAccount::Sid& trusted : trusted_) {
        if (trusted.IsValid() && ::EqualSid(sid, trusted.Get()))
            return true;
    }
    return false;
}
