/*
 * Finds out whose rights the calling thread works with and builds the SIDs that access checks
 * compare against. Read fills the user SID and the elevation flag from one token; Trusted then
 * joins that user to three fixed accounts. Each SID is returned by value in its own buffer, and a
 * failure to make one shows as a SID for which IsValid is false.
 */
#include "fileops/CRunningAccount.h"

#include "winlib/UniqueHandle.h"

namespace {

// A SID of authority and up to six sub-authorities, the rest of subAuthorities being zero.
CRunningAccount::Sid MakeSid(SID_IDENTIFIER_AUTHORITY authority, BYTE count,
                             const DWORD (&subAuthorities)[6]) {
    CRunningAccount::Sid sid;
    if (::InitializeSid(sid.Get(), &authority, count)) {
        for (BYTE i = 0; i < count; ++i)
            *::GetSidSubAuthority(sid.Get(), i) = subAuthorities[i];
    }
    return sid;
}

} // namespace

bool CRunningAccount::Read() {
    HANDLE raw = nullptr;
    // OpenAsSelf: the thread's token is opened with the process's rights, which an
    // identification-level token would otherwise not allow.
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &raw)) {
        // Only a thread without a token falls back to the process's. Any other error ends the
        // read, so an impersonating thread is never described by the process's account.
        if (::GetLastError() != ERROR_NO_TOKEN ||
            !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
            return false;
    }
    UniqueKernelHandle token(raw);
    TOKEN_ELEVATION elevation = {};
    // TOKEN_USER followed by its SID.
    union {
        // The SID lands in the bytes behind TOKEN_USER and User.Sid points into this local buffer,
        // hence the copy below.
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } user;
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) ||
        !::GetTokenInformation(token.Get(), TokenUser, &user, sizeof user, &size))
        return false;
    const Sid copied = Copy(user.user.User.Sid);
    if (!copied.IsValid())
        return false;
    // Assigned only after every query has succeeded, so a failed Read keeps the earlier values.
    user_ = copied;
    elevated_ = elevation.TokenIsElevated != 0;
    return true;
}

std::array<CRunningAccount::Sid, 4> CRunningAccount::Trusted() const {
    return {WellKnown(WinBuiltinAdministratorsSid), WellKnown(WinLocalSystemSid),
            TrustedInstaller(), user_};
}

CRunningAccount::Sid CRunningAccount::WellKnown(WELL_KNOWN_SID_TYPE type) {
    Sid sid;
    DWORD size = sizeof sid.bytes;
    if (!::CreateWellKnownSid(type, nullptr, sid.Get(), &size))
        return Sid();
    return sid;
}

CRunningAccount::Sid CRunningAccount::TrustedInstaller() {
    return MakeSid(SECURITY_NT_AUTHORITY, 6,
                   {SECURITY_SERVICE_ID_BASE_RID, 956008885u, 3418522649u, 1831038044u, 1853292631u,
                    2271478464u});
}

CRunningAccount::Sid CRunningAccount::OwnerRights() {
    // With a count of 1 only the first sub-authority is written: S-1-3-4.
    return MakeSid(SECURITY_CREATOR_SID_AUTHORITY, 1, {SECURITY_CREATOR_OWNER_RIGHTS_RID});
}

CRunningAccount::Sid CRunningAccount::Copy(PSID sid) {
    Sid copy;
    if (sid == nullptr || !::IsValidSid(sid) || !::CopySid(sizeof copy.bytes, copy.Get(), sid))
        return Sid();
    return copy;
}
