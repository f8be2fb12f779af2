// The checksum of the payload's integrity record: CRC-32 (the ISO-HDLC polynomial of zlib and
// PNG). Computed by what each side already has: the system's own RtlComputeCrc32 (ntdll) in the
// installer, which must import nothing but system DLLs, and zlib on the host. Both give the
// same values. Incremental, so a caller can feed the data as it reads or writes it.
#pragma once

#include <cstddef>
#include <cstdint>

class CPayloadChecksum {
public:
    void Update(const unsigned char* data, std::size_t size);
    std::uint32_t Finish() const { return crc_; }

private:
    std::uint32_t crc_ = 0;
};
