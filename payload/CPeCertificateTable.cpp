/*
 * Looks up the security directory in the PE headers and moves the content's end forward to the
 * table. Until every check has passed, the file counts as unsigned and its content as reaching the
 * file's end.
 */
#include "CPeCertificateTable.h"

#include "payload/CPeHeaders.h"

namespace {

constexpr std::uint32_t kSecurityDirectory = 4; // IMAGE_DIRECTORY_ENTRY_SECURITY

} // namespace

void CPeCertificateTable::Locate(const unsigned char* headers, std::size_t headerSize,
                                 std::uint64_t fileSize) {
    present_ = false;
    contentEnd_ = fileSize;
    if (headerSize > fileSize)
        headerSize = static_cast<std::size_t>(fileSize);
    CPeHeaders pe;
    CPeHeaders::Directory security;
    if (!pe.Read(headers, headerSize) || !pe.GetDirectory(kSecurityDirectory, security))
        return;
    // In a file of 10000 bytes, a table of 2000 is accepted only at offset 8000.
    const std::uint64_t offset = security.address;
    const std::uint64_t size = security.size;
    // A table over the headers that name it cannot be one.
    if (size == 0 || offset < security.entryEnd || offset > fileSize || size != fileSize - offset)
        return;
    present_ = true;
    contentEnd_ = offset;
}
