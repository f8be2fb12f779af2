// Whether a file or folder that the installer or Purgo relies on can be changed by an account
// other than the trusted ones (CRunningAccount::Trusted: the administrators and the running
// account itself). Such an account could put a DLL beside Quendo.exe or Purgo.exe, replace the
// application that the Startup shortcut starts at every logon, or rewrite the uninstall record
// and list so that an elevated Purgo removes whatever they name.
//
// Read from the object's owner and DACL (GetNamedSecurityInfoW). The object is open to others
// when its owner is not trusted (an owner may always rewrite the DACL), when it has no DACL at
// all (everyone may do anything), or when an access-allowed entry for an untrusted SID grants a
// right that changes it: writing or appending data, making files or folders in it, writing its
// attributes or extended attributes, deleting it or a child of it, changing its DACL or its
// owner (generic rights mapped as for files). Inheritable entries count as well, also those
// that only apply to what is made inside later: the installation's files would get them.
// Deny entries are not weighed, so the check errs on the side of refusing. An entry for
// CREATOR OWNER stands for whoever makes an object inside, who must be trusted to make it;
// CREATOR GROUP stands for that creator's primary group (such as Domain Users), which is not
// trusted.
//
// Wine (8.0) keeps no DACLs: it reads back one made from the Unix mode bits, SYSTEM and the
// Unix owner (the running user's SID) with full control and Everyone as the "others" bits give.
#pragma once

#include "fileops/CRunningAccount.h"

#include <windows.h>

#include <array>
#include <string>

class CWriteAccessCheck {
public:
    enum Result {
        kProtected,    // only trusted accounts can change it
        kMissing,      // it does not exist
        kOpenToOthers, // an untrusted account owns it or may change it
        kUnreadable,   // its owner or DACL cannot be read, or the running account could not be
    };

    // Trusts the account the calling thread runs as; when that cannot be read, every check
    // answers kUnreadable.
    CWriteAccessCheck();
    explicit CWriteAccessCheck(const CRunningAccount& account);

    // The file or folder at path.
    Result Check(const std::string& path) const;
    // The same decision on a descriptor that holds an owner and a DACL.
    Result Check(PSECURITY_DESCRIPTOR descriptor) const;

    // An installation destination: the folder when it exists (Check), and each existing folder
    // above it up to its drive's root, which no untrusted account may own, delete, rename,
    // change the DACL or owner of, or delete children of: any of those would let it move the
    // destination aside and put a folder of its own in its place. The first result that is not
    // kProtected or kMissing, with that folder's full path in failedFolder; kProtected when
    // every one passes (a missing destination passes: the run creates it, protected).
    Result CheckDestination(const std::string& folder, std::string& failedFolder) const;

private:
    Result CheckPath(const std::string& path, DWORD rights, bool inheritOnlyToo) const;
    Result Decide(PSECURITY_DESCRIPTOR descriptor, DWORD rights, bool inheritOnlyToo) const;
    bool IsTrusted(PSID sid) const;

    bool known_ = false;
    // CRunningAccount::Trusted, then CREATOR OWNER and OWNER RIGHTS.
    std::array<CRunningAccount::Sid, 6> trusted_;
};
