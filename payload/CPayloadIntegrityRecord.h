// The integrity record that the installer builder writes behind the last block of the payload:
// the container's length and checksum, so that a cut or damaged download is refused before
// anything is installed. The container format itself carries neither.
//
// Layout (little-endian), behind the container:
//   0..7 zero bytes  padding, so that the whole installer is a multiple of 8 bytes long; then
//                    Authenticode signing appends its table without padding of its own
//   8   magic        "QndIntg2" (its first byte, read as a block's pair count, is above 16, so
//                    an installer that ignores the record refuses the payload as damaged)
//   8   length       of the container: header and blocks, from behind the separator
//   8   checksum     XXH3-64 of the container (CPayloadChecksum)
//   1   padding      how many zero bytes stand before the magic
//   7   zero
// The record is taken as present only when the magic ends the installer's content (the file,
// or the part before a certificate table); an installer without it is read as before.
//
// A record that has been cut off, or that junk has been appended behind, cannot be found at the
// end, and the stream behind it decodes on into those bytes. So the builder also marks the
// installers it makes as carrying a record, in the DOS header's reserved words (e_res2, which no
// loader reads): an installer so marked without a record at its end is refused. A hand-made
// installer keeps the unmarked stub and is read as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPayloadIntegrityRecord {
public:
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kAlignment = 8;

    // Appends padding and the record for the container of containerLength bytes that ends the
    // installer, with its checksum.
    static void Append(std::vector<unsigned char>& installer, std::uint64_t containerLength,
                       std::uint64_t checksum);
    // The same bytes (padding and record) for an installer whose first contentSize bytes have
    // been written already, for a writer that streams.
    static std::vector<unsigned char> Make(std::uint64_t contentSize, std::uint64_t containerLength,
                                           std::uint64_t checksum);

    // The mark lies within the first 64 bytes of the file.
    static constexpr std::size_t kMarkOffset = 0x28;
    static constexpr std::size_t kMarkSize = 8;
    static void MarkRequired(std::vector<unsigned char>& installer);
    static bool IsRequired(const unsigned char* headers, std::size_t size);

    // Reads the last kSize bytes of content that ends at contentEnd. False when they are no
    // record (no magic): the payload is then read as one without a record. True when the magic
    // is there; IsConsistent then says whether the record's own values fit the content.
    bool Read(const unsigned char* tail, std::uint64_t contentEnd);

    // The padding count is below 8 and the container fits in front of the record.
    bool IsConsistent() const { return consistent_; }

    // Where the container starts and ends in the file, and its checksum; valid when consistent.
    std::uint64_t GetContainerStart() const { return containerEnd_ - containerLength_; }
    std::uint64_t GetContainerEnd() const { return containerEnd_; }
    std::uint64_t GetChecksum() const { return checksum_; }

private:
    bool consistent_ = false;
    std::uint64_t containerLength_ = 0;
    std::uint64_t containerEnd_ = 0;
    std::uint64_t checksum_ = 0;
};
