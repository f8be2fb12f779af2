/*
 * Tells a slot by its magic; any state other than 1 still counts as a slot, but as one without a
 * digest.
 */
#include "CPayloadDigestSlot.h"

#include <cstring>

bool CPayloadDigestSlot::Read(const unsigned char* bytes, std::size_t size) {
    hasDigest_ = false;
    digest_ = {};
    if (size < kSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return false;
    hasDigest_ = ReadLittleEndian32(bytes + kStateAt) == kHoldsDigest;
    if (hasDigest_)
        std::memcpy(digest_.data(), bytes + kDigestAt, digest_.size());
    return true;
}
