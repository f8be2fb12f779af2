// The account whose rights the calling thread works with, and the accounts that stand above it.
//
// The run's private temporary folder, the folders it creates for the installation and the
// checks of what the installer and Purgo trust all depend on it: an elevated process (an
// administrator approved by UAC, or SYSTEM) must keep out every account but the administrators,
// including the approving user's own unelevated processes; an unelevated one works for its
// user and keeps out the other users. Read from the thread's token when it impersonates,
// otherwise from the process's: the token whose rights the file system checks.
#pragma once

#include <windows.h>

#include <array>

class CRunningAccount {
public:
    // A SID in a buffer of the largest size a SID can have; all zeros (not a valid SID) when
    // there is none.
    struct Sid {
        unsigned char bytes[SECURITY_MAX_SID_SIZE] = {};
        PSID Get() const { return const_cast<unsigned char*>(bytes); }
        bool IsValid() const { return ::IsValidSid(Get()) != FALSE; }
    };

    CRunningAccount() = default;
    // An account given rather than read (for a test): elevated or not, with this user SID.
    CRunningAccount(bool elevated, const Sid& user) : elevated_(elevated), user_(user) {}

    // Reads the calling thread's effective token; false, and nothing changed, when it cannot
    // be read.
    bool Read();

    bool IsElevated() const { return elevated_; }
    // The account's own user SID; not valid before Read.
    const Sid& User() const { return user_; }

    // The accounts that may change what the installation relies on: the Administrators group,
    // SYSTEM, TrustedInstaller (which owns the system's own files), and this account itself
    // (not valid when unknown). Another user, Users, Authenticated Users, Everyone and the like
    // are not among them.
    std::array<Sid, 4> Trusted() const;

    static Sid WellKnown(WELL_KNOWN_SID_TYPE type);
    // NT SERVICE\TrustedInstaller, S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464:
    // a service SID, which CreateWellKnownSid does not make.
    static Sid TrustedInstaller();
    // OWNER RIGHTS, S-1-3-4 (older systems' CreateWellKnownSid, and Wine's, lack it).
    static Sid OwnerRights();
    // The SID copied from sid; not valid when sid is not.
    static Sid Copy(PSID sid);

private:
    bool elevated_ = false;
    Sid user_;
};
