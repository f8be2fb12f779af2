// SHA-256 from the platform, never a hash of our own: on Windows CNG's (bcrypt.dll, loaded at
// run time from System32, fileops/Sha256Bcrypt.cpp), on the builder's host OpenSSL's libcrypto
// (tools/builder/Sha256OpenSsl.cpp). It binds the payload to the signed image
// (CPayloadDigestSlot). Incremental: the data may come in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

class CSha256 {
public:
    static constexpr std::size_t kSize = 32;
    using Digest = std::array<unsigned char, kSize>;

    // Starts a hash; when the platform's hash cannot be had, IsReady is false and Finish fails.
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    bool IsReady() const;
    void Update(const unsigned char* data, std::size_t size);
    // The digest of everything updated. False when the hash could not be had or failed on the
    // way; a digest is finished once.
    bool Finish(Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state_;
};
