// Security descriptors as text for the tests: the owner, whether the DACL is protected, and
// each entry as "<type>;<flags>;<mask>;<SID>" (hexadecimal flags and mask), in order; read from
// a descriptor in memory or back from a file or folder with GetNamedSecurityInfoW. And the
// means to give a test's file or folder a DACL, and to run as the unelevated user.
//
// Wine (8.0) keeps no DACL on a file: it sets the Unix mode bits from the one it is given and
// reads back one made from them (SYSTEM and the Unix owner, as the running user's SID, with
// full control; Everyone as the "others" bits give). At creation the umask takes the others'
// write bit away again; a DACL set afterwards keeps it.
#pragma once

#include "fileops/CRunningAccount.h"

#include <windows.h>

#include <string>
#include <vector>

struct SecurityView {
    bool read = false;
    std::string owner; // as a SID string, "" without one
    bool isProtected = false;
    bool hasDacl = false; // false for a null DACL
    std::vector<std::string> entries;
};

SecurityView ViewOf(PSECURITY_DESCRIPTOR descriptor);
SecurityView ReadSecurity(const std::string& path);

std::string SidText(PSID sid);
// The SID written as text ("S-1-5-32-544"); not valid when the text is not one.
CRunningAccount::Sid SidFromText(const char* text);
// "<type>;<flags>;<mask>;<sid>" as ViewOf writes an entry.
std::string Entry(int type, int flags, DWORD mask, const std::string& sid);

// A descriptor from SDDL, freed with the object.
class SddlDescriptor {
public:
    explicit SddlDescriptor(const wchar_t* sddl);
    ~SddlDescriptor();
    SddlDescriptor(const SddlDescriptor&) = delete;
    SddlDescriptor& operator=(const SddlDescriptor&) = delete;
    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Gives path the DACL of sddl (a "D:" string) with SetNamedSecurityInfoW.
bool SetDacl(const std::string& path, const wchar_t* sddl);
// A DACL that lets Users and Everyone change a file or folder and what is made in it. Users
// is what a test means; Everyone is what Wine keeps (as the others' mode bits) and reads back.
extern const wchar_t kOpenToUsers[];

bool IsWine();

// While it lives, the calling thread runs as the process's unelevated twin: the linked token of
// an elevated token (Wine gives every process an elevated administrator's token with such a
// twin). Under Windows that token comes at identification level, with which file operations
// fail: this is for the tests under Wine. Active() is false when there is no twin.
class UnelevatedScope {
public:
    UnelevatedScope();
    ~UnelevatedScope();
    UnelevatedScope(const UnelevatedScope&) = delete;
    UnelevatedScope& operator=(const UnelevatedScope&) = delete;
    bool Active() const { return active_; }

private:
    bool active_ = false;
};
