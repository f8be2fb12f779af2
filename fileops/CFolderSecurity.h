// The security descriptor of a folder that the installer or Purgo creates where others must not
// reach it: a protected DACL, so that nothing is inherited from the parent (whatever that lets
// in: a user's TEMP, C:\ with its "Authenticated Users: modify" for new folders, a share), with
// entries that pass on to everything made inside. Given at creation (SECURITY_ATTRIBUTES), not
// set afterwards: a folder that was for a moment open to others could already be held open by
// them, with the rights they had when they opened it.
//
// Elevated, the owner is the Administrators group: an owner may always rewrite the DACL, and an
// owner that is the approving user's own account would let that user's unelevated processes do
// so. Unelevated, the system's default owner (the user) stays.
#pragma once

#include "fileops/CRunningAccount.h"

#include <windows.h>

class CFolderSecurity {
public:
    CFolderSecurity() = default;
    CFolderSecurity(const CFolderSecurity&) = delete;
    CFolderSecurity& operator=(const CFolderSecurity&) = delete;

    // For the run's private temporary folders: full control for the running account alone,
    // that is Administrators and SYSTEM when elevated, the user otherwise.
    bool MakePrivate(const CRunningAccount& account);
    // For the installation folder, as Program Files has it: Administrators, SYSTEM and
    // TrustedInstaller full control, Users read and execute; unelevated, the user full control
    // as well (an installation for oneself, into one's own folder).
    bool MakeForInstallation(const CRunningAccount& account);

    // For CreateDirectoryW; null before a Make succeeded. Valid while this object lives.
    SECURITY_ATTRIBUTES* Attributes() { return made_ ? &attributes_ : nullptr; }
    PSECURITY_DESCRIPTOR Descriptor() { return made_ ? &descriptor_ : nullptr; }

private:
    static constexpr int kMostEntries = 5;
    struct Entry {
        CRunningAccount::Sid sid;
        DWORD access = 0;
    };
    bool Make(const CRunningAccount& account, const Entry* entries, int count);

    // The ACL that the descriptor points to, with room for the most entries of the largest SIDs.
    union {
        ACL acl_;
        unsigned char aclBytes_[sizeof(ACL) + kMostEntries * (sizeof(ACCESS_ALLOWED_ACE) +
                                                              SECURITY_MAX_SID_SIZE)];
    };
    CRunningAccount::Sid owner_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool made_ = false;
};
