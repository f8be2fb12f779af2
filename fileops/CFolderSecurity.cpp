/*
 * Builds a folder's access rules in two stages. A public method lists SIDs with their rights
 * according to whether the account is elevated, then Make turns the list into an ACL, an owner and
 * a descriptor. All three stay inside the object, and the attributes are handed out only once
 * every step has succeeded.
 */
#include "fileops/CFolderSecurity.h"

namespace {

// Every entry applies to the folder and passes on to its files and subfolders.
constexpr DWORD kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// Program Files' "read and execute" for Users.
constexpr DWORD kReadAndExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

} // namespace

bool CFolderSecurity::MakePrivate(const CRunningAccount& account) {
    const Entry elevated[] = {
        {CRunningAccount::WellKnown(WinBuiltinAdministratorsSid), FILE_ALL_ACCESS},
        {CRunningAccount::WellKnown(WinLocalSystemSid), FILE_ALL_ACCESS}};
    const Entry user = {account.User(), FILE_ALL_ACCESS};
    return account.IsElevated() ? Make(account, elevated, 2) : Make(account, &user, 1);
}

// Fills four entries when elevated and five otherwise, which is exactly kMostEntries; one more
// needs that constant raised, as it sizes both this array and the ACL's buffer.
bool CFolderSecurity::MakeForInstallation(const CRunningAccount& account) {
    Entry entries[kMostEntries];
    int count = 0;
    entries[count++] = {CRunningAccount::WellKnown(WinBuiltinAdministratorsSid), FILE_ALL_ACCESS};
    entries[count++] = {CRunningAccount::WellKnown(WinLocalSystemSid), FILE_ALL_ACCESS};
    entries[count++] = {CRunningAccount::TrustedInstaller(), FILE_ALL_ACCESS};
    if (!account.IsElevated())
        entries[count++] = {account.User(), FILE_ALL_ACCESS};
    entries[count++] = {CRunningAccount::WellKnown(WinBuiltinUsersSid), kReadAndExecute};
    return Make(account, entries, count);
}

bool CFolderSecurity::Make(const CRunningAccount& account, const Entry* entries, int count) {
    // Cleared first, so that a failure after an earlier success gives null attributes, not a
    // half-rebuilt descriptor.
    made_ = false;
    if (!::InitializeAcl(&acl_, sizeof aclBytes_, ACL_REVISION))
        return false;
    for (int i = 0; i < count; ++i) {
        // A SID that is not valid fails the whole build; its entry is not silently left out.
        if (!entries[i].sid.IsValid() ||
            !::AddAccessAllowedAceEx(&acl_, ACL_REVISION, kInherit, entries[i].access,
                                     entries[i].sid.Get()))
            return false;
    }
    owner_ = CRunningAccount::Sid();
    if (account.IsElevated()) {
        owner_ = CRunningAccount::WellKnown(WinBuiltinAdministratorsSid);
        if (!owner_.IsValid())
            return false;
    }
    // The descriptor holds only pointers to acl_ and owner_, so both must be members that outlive
    // this call.
    if (!::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, &acl_, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) ||
        (account.IsElevated() && !::SetSecurityDescriptorOwner(&descriptor_, owner_.Get(), FALSE)))
        return false;
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    made_ = true;
    return true;
}
