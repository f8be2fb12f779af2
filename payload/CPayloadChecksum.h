// The checksum of the payload's integrity record: XXH3 with 64 bits from the xxHash library,
// compiled into the program (the installer imports nothing but system DLLs). It runs at many
// times the decoder's speed, so that checking a payload costs next to nothing; the system's
// own CRC-32 (ntdll's RtlComputeCrc32) runs at a third of the decoder's speed under Wine.
// Incremental, so a caller can feed the data as it reads or writes it; the values do not
// depend on how the data is cut into pieces, nor on the processor.
#pragma once

#include "payload/PayloadHashVariants.h"

#include <cstddef>
#include <cstdint>

class CPayloadChecksum {
public:
    // The fastest variant that this processor runs.
    CPayloadChecksum();
    // A given variant, for tests and benchmarks.
    explicit CPayloadChecksum(const PayloadHashFunctions& functions);

    CPayloadChecksum(const CPayloadChecksum&) = delete;
    CPayloadChecksum& operator=(const CPayloadChecksum&) = delete;

    void Reset();
    void Update(const unsigned char* data, std::size_t size);
    std::uint64_t Finish() const;
    const char* GetVariantName() const { return functions_->name; }

private:
    const PayloadHashFunctions* functions_;
    alignas(kPayloadHashStateAlignment) unsigned char state_[kPayloadHashStateSize];
};
