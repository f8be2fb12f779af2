// Where an executable's own content ends when it has been Authenticode-signed. Signing appends
// the certificate table behind everything else in the file and names it in the PE header's
// security directory (IMAGE_DIRECTORY_ENTRY_SECURITY), whose "address" is a file offset, not an
// RVA. The payload behind the image must then be read only up to that table. Platform-free: the
// installer, the builder's check and the host tests read the same header bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class CPeCertificateTable {
public:
    // How many bytes from the start of the file Locate needs to see the security directory of
    // any image this system produces (the headers of a PE file lie in its first 4096 bytes).
    static constexpr std::size_t kHeaderBytes = 4096;

    // Reads the headers (the first headerSize bytes of a file of fileSize bytes). A table is
    // taken only when the file is a PE32 or PE32+ image whose security directory names a
    // non-empty table that ends exactly at the end of the file; anything else (no PE image, no
    // such directory, values that do not fit the file) means "no table".
    void Locate(const unsigned char* headers, std::size_t headerSize, std::uint64_t fileSize);

    bool IsPresent() const { return present_; }

    // The end of the file's own content: the table's offset, or the file size without a table.
    std::uint64_t GetContentEnd() const { return contentEnd_; }

private:
    bool present_ = false;
    std::uint64_t contentEnd_ = 0;
};
