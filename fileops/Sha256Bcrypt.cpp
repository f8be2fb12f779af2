// CSha256 on Windows: CNG's SHA-256. bcrypt.dll is no known DLL, so an import of it would be
// looked for beside the program first, where a file planted in the download folder would run
// inside the elevated installer. It is loaded here, when it is needed, from System32 alone.
#include "payload/CSha256.h"

#include <windows.h>
#include <bcrypt.h>
#include "winlib/UniqueHandle.h"

namespace {

using OpenAlgorithmProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CloseAlgorithmProvider = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
using CreateHash = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                     ULONG, ULONG);
using HashData = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHash = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

// Takes the address of an export as the function type the caller holds.
template <typename Function> bool Find(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return function != nullptr;
}

} // namespace

// The library, its functions and the two CNG handles, released in reverse order by the
// library's own functions.
struct CSha256::State {
    UniqueModule library;
    CloseAlgorithmProvider closeAlgorithm = nullptr;
    HashData hashData = nullptr;
    FinishHash finishHash = nullptr;
    DestroyHash destroyHash = nullptr;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool failed = false;

    ~State() {
        if (hash != nullptr)
            destroyHash(hash);
        if (algorithm != nullptr)
            closeAlgorithm(algorithm, 0);
    }
};

CSha256::CSha256() : state_(new State) {
    State& state = *state_;
    state.library.Reset(::LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    OpenAlgorithmProvider openAlgorithm = nullptr;
    CreateHash createHash = nullptr;
    const HMODULE library = state.library.Get();
    const bool found = library != nullptr &&
                       Find(library, "BCryptOpenAlgorithmProvider", openAlgorithm) &&
                       Find(library, "BCryptCloseAlgorithmProvider", state.closeAlgorithm) &&
                       Find(library, "BCryptCreateHash", createHash) &&
                       Find(library, "BCryptHashData", state.hashData) &&
                       Find(library, "BCryptFinishHash", state.finishHash) &&
                       Find(library, "BCryptDestroyHash", state.destroyHash);
    if (!found ||
        !Succeeded(openAlgorithm(&state.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        state.algorithm = nullptr;
        state_.reset();
        return;
    }
    // Without a buffer of ours CNG keeps the hash object itself (Windows 7 and later).
    if (!Succeeded(createHash(state.algorithm, &state.hash, nullptr, 0, nullptr, 0, 0))) {
        state.hash = nullptr;
        state_.reset();
    }
}

CSha256::~CSha256() = default;

bool CSha256::IsReady() const {
    return state_ != nullptr && !state_->failed;
}

void CSha256::Update(const unsigned char* data, std::size_t size) {
    while (IsReady() && size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        state_->failed =
            !Succeeded(state_->hashData(state_->hash, const_cast<PUCHAR>(data), piece, 0));
        data += piece;
        size -= piece;
    }
}

bool CSha256::Finish(Digest& digest) {
    if (!IsReady())
        return false;
    state_->failed = true; // finished once
    return Succeeded(
        state_->finishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
}
