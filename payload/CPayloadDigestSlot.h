// The place in the installer's image that binds its payload to it: a resource (RT_RCDATA,
// QUENDO_PAYLOAD_DIGEST_ID, res/payload-digest.rc) that the stub carries empty and the builder
// fills with the SHA-256 of the payload (the container and its integrity record, from behind
// the separator up to the end of the content). Resources lie in the image that the loader maps
// and that Authenticode signs; the installer reads the digest from its own mapped image, so
// the file exchanged after the signature was checked cannot bring a digest of its own.
//
// Layout, 48 bytes:
//   8   magic   "QndPDig1": the builder finds the slot by it
//   4   state   0: empty, the payload is not bound (a stub, or a hand-made installer);
//               1: the digest follows (little-endian)
//   4   zero
//   32  the SHA-256
#pragma once

// Shared with the resource script.
#define QUENDO_PAYLOAD_DIGEST_ID 300

#ifndef RC_INVOKED

#include "payload/ByteOrder.h"
#include "payload/CSha256.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CPayloadDigestSlot {
public:
    static constexpr std::size_t kSize = 48;
    static constexpr std::uint16_t kResourceType = 10; // RT_RCDATA
    static constexpr std::uint16_t kResourceId = QUENDO_PAYLOAD_DIGEST_ID;

    // Reads a slot's bytes. False when they are no slot (too short, another magic); then there
    // is no digest.
    bool Read(const unsigned char* bytes, std::size_t size);
    // The slot holds a digest.
    bool HasDigest() const { return hasDigest_; }
    const CSha256::Digest& GetDigest() const { return digest_; }

    // Fills the kSize bytes of a slot with digest. In the header: the installer, which never
    // fills a slot, then carries none of its code.
    static void Fill(unsigned char* bytes, const CSha256::Digest& digest) {
        std::memset(bytes, 0, kSize);
        std::memcpy(bytes, kMagic, sizeof kMagic);
        WriteLittleEndian(bytes + kStateAt, kHoldsDigest, 4);
        std::memcpy(bytes + kDigestAt, digest.data(), digest.size());
    }

private:
    static constexpr unsigned char kMagic[8] = {'Q', 'n', 'd', 'P', 'D', 'i', 'g', '1'};
    static constexpr std::size_t kStateAt = 8;
    static constexpr std::size_t kDigestAt = 16;
    static constexpr std::uint32_t kHoldsDigest = 1;

    bool hasDigest_ = false;
    CSha256::Digest digest_ = {};
};

#endif
