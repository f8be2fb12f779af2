/*
 * Works from the end of the file inwards. The headers give the certificate table and the mark, the
 * table gives the content's end, and the bytes before that end give the integrity record, which in
 * turn names the container. Each step relies on the one before it, so contentEnd_ has to be set
 * before ReadRecord runs.
 */
#include "CInstallerLayout.h"

#include "payload/CPeCertificateTable.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstring>

void CInstallerLayout::Read(File& file, std::uint64_t fileSize) {
    unsigned char headers[CPeCertificateTable::kHeaderBytes];
    std::size_t headerSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, sizeof headers));
    if (!file.ReadAt(0, headers, headerSize))
        headerSize = 0;
    CPeCertificateTable table;
    table.Locate(headers, headerSize, fileSize);
    signed_ = table.IsPresent();
    contentEnd_ = table.GetContentEnd();
    record_ = ReadRecord(file, CPayloadIntegrityRecord::IsRequired(headers, headerSize));
}

CInstallerLayout::Record CInstallerLayout::ReadRecord(File& file, bool marked) {
    containerStart_ = containerEnd_ = checksum_ = 0;
    tailSize_ = 0;
    // The record with the padding that may stand in front of it, read at once: the bytes
    // checked are the bytes taken into the digest.
    const std::size_t read =
        static_cast<std::size_t>(std::min<std::uint64_t>(contentEnd_, sizeof tail_));
    // A short read is placed against the end of tail_, because GetRecordBytes counts back from
    // there: of the 39 bytes, a 36-byte file fills the last 36.
    unsigned char* const tail = tail_ + sizeof tail_ - read;
    CPayloadIntegrityRecord record;
    const bool present = read >= CPayloadIntegrityRecord::kSize &&
                         file.ReadAt(contentEnd_ - read, tail, read) &&
                         record.Read(tail + read - CPayloadIntegrityRecord::kSize, contentEnd_);
    if (!present)
        return marked ? Record::Missing : Record::None;
    if (!record.IsConsistent())
        return Record::Misfit;
    const std::uint64_t start = record.GetContainerStart();
    unsigned char separator[kSeparatorSize];
    unsigned char found[kSeparatorSize];
    GetPayloadSeparator(separator);
    if (start < kSeparatorSize || !file.ReadAt(start - kSeparatorSize, found, sizeof found) ||
        std::memcmp(found, separator, sizeof separator) != 0)
        return Record::NotBehindSeparator;
    containerStart_ = start;
    containerEnd_ = record.GetContainerEnd();
    checksum_ = record.GetChecksum();
    // With 3 bytes of padding this is 35. A consistent record has at most 7, so the size never
    // exceeds the bytes read above.
    tailSize_ = static_cast<std::size_t>(contentEnd_ - containerEnd_);
    return Record::Sound;
}
