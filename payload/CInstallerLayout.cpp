#include "CInstallerLayout.h"

#include "payload/CPayloadIntegrityRecord.h"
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
    unsigned char tail[CPayloadIntegrityRecord::kSize];
    CPayloadIntegrityRecord record;
    const bool present = contentEnd_ >= sizeof tail &&
                         file.ReadAt(contentEnd_ - sizeof tail, tail, sizeof tail) &&
                         record.Read(tail, contentEnd_);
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
    return Record::Sound;
}
