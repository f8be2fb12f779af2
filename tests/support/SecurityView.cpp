/*
 * Puts a security descriptor's owner, protection and entries into text, from memory or from a
 * path, and applies DACLs written as SDDL. ReadSecurity fetches a descriptor and hands it to
 * ViewOf, which writes each entry through SidText and Entry. UnelevatedScope changes the token of
 * the calling thread, so it has to end on the thread that began it.
 */
#include "support/SecurityView.h"

#include "text/WideText.h"
#include "winlib/UniqueHandle.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (sid == nullptr || !::ConvertSidToStringSidA(sid, &text))
        return std::string();
    const std::string result = text;
    ::LocalFree(text);
    return result;
}

CRunningAccount::Sid SidFromText(const char* text) {
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidA(text, &sid))
        return CRunningAccount::Sid();
    // The converted SID is the system's allocation, so it is copied before LocalFree releases it.
    const CRunningAccount::Sid copy = CRunningAccount::Copy(sid);
    ::LocalFree(sid);
    return copy;
}

// Type 0, flags 3 and mask 0x1301bf for Users give "0;03;001301bf;S-1-5-32-545"; the padding keeps
// the fields the same width for comparison.
std::string Entry(int type, int flags, DWORD mask, const std::string& sid) {
    char text[64];
    std::snprintf(text, sizeof text, "%d;%02x;%08lx;", type, flags,
                  static_cast<unsigned long>(mask));
    return text + sid;
}

SecurityView ViewOf(PSECURITY_DESCRIPTOR descriptor) {
    SecurityView view;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (descriptor == nullptr || !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
        !::GetSecurityDescriptorControl(descriptor, &control, &revision))
        return view;
    // Set only when owner, DACL and control could all be queried, which tells an unreadable
    // descriptor from one without an owner or DACL.
    view.read = true;
    view.owner = SidText(owner);
    view.isProtected = (control & SE_DACL_PROTECTED) != 0;
    // A null DACL grants everyone full access, while an empty one grants nothing; the empty one
    // gives true here with no entries.
    view.hasDacl = present && dacl != nullptr;
    for (DWORD i = 0; view.hasDacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ::GetAce(dacl, i, &ace);
        const ACE_HEADER* header = static_cast<ACE_HEADER*>(ace);
        // Plain allow and deny entries share this layout: header, mask, then the SID starting in
        // place at SidStart.
        const ACCESS_ALLOWED_ACE* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        view.entries.push_back(Entry(header->AceType, header->AceFlags, entry->Mask,
                                     SidText(const_cast<DWORD*>(&entry->SidStart))));
    }
    return view;
}

SecurityView ReadSecurity(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(WideFromShiftJis(path).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return SecurityView();
    const SecurityView view = ViewOf(descriptor);
    ::LocalFree(descriptor);
    return view;
}

SddlDescriptor::SddlDescriptor(const wchar_t* sddl) {
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor_,
                                                           nullptr);
}

SddlDescriptor::~SddlDescriptor() {
    ::LocalFree(descriptor_);
}

const wchar_t kOpenToUsers[] = L"D:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"
                               L"(A;OICI;0x1301bf;;;WD)";

bool SetDacl(const std::string& path, const wchar_t* sddl) {
    // The DACL found below points into this descriptor, which therefore has to outlive the call
    // that applies it.
    SddlDescriptor descriptor(sddl);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (descriptor.Get() == nullptr ||
        !::GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted))
        return false;
    // SetNamedSecurityInfoW takes a non-const name, hence a writable copy.
    std::wstring wide = WideFromShiftJis(path);
    return ::SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// Wine's ntdll exports this function and Windows' does not.
bool IsWine() {
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

UnelevatedScope::UnelevatedScope() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
        return;
    UniqueKernelHandle token(raw);
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenLinkedToken, &linked, sizeof linked, &size))
        return;
    // The linked token comes as a new handle that the caller must close. The thread keeps its own
    // reference, so the impersonation outlasts this handle.
    UniqueKernelHandle twin(linked.LinkedToken);
    TOKEN_ELEVATION elevation = {};
    // The link runs both ways: an unelevated process may get its elevated twin, so the twin's
    // elevation is checked before the thread takes it.
    active_ =
        ::GetTokenInformation(twin.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
        !elevation.TokenIsElevated && ::SetThreadToken(nullptr, twin.Get());
}

UnelevatedScope::~UnelevatedScope() {
    // An inactive scope changed nothing, and reverting would drop an impersonation that began
    // elsewhere.
    if (active_)
        ::RevertToSelf();
}
