// Where the parts of an installer file lie, and whether they agree. The installer reads its own
// file with it before decoding, the builder's --verify a finished installer. Platform-free.
//
//   image (the stub) | separator | container | padding, integrity record | certificate table
//
// The content ends where a certificate table begins (a signed installer, CPeCertificateTable)
// or at the end of the file. An integrity record is present when its magic ends the content; the
// builder's mark in the DOS header says that one must be (CPayloadIntegrityRecord). The record
// names the container, which must stand right behind a separator.
#pragma once

#include "payload/CPayloadIntegrityRecord.h"

#include <cstddef>
#include <cstdint>

class CInstallerLayout {
public:
    enum class Record {
        None,               // no record ends the content, and none is required: a plain payload
        Sound,              // a record whose container stands right behind a separator
        Missing,            // marked as carrying a record, but none ends the content (the file
                            // is cut short, or bytes were appended)
        Misfit,             // a record whose values do not fit the content
        NotBehindSeparator, // a record whose container does not stand behind a separator
    };

    // The installer file, as the layout reads it; never owned through this interface.
    class File {
    public:
        // Reads size bytes at offset into buffer; false unless all of them came.
        virtual bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t size) = 0;

    protected:
        ~File() = default;
    };

    // Reads the parts of a file of fileSize bytes. Headers that cannot be read count as none
    // (no certificate table, no mark); a record that cannot be read, as no record.
    void Read(File& file, std::uint64_t fileSize);

    bool IsSigned() const { return signed_; }
    // The end of the file's own content: the certificate table's offset, or the file's size.
    std::uint64_t GetContentEnd() const { return contentEnd_; }

    Record GetRecord() const { return record_; }
    // A payload that must not be decoded as it stands: a record missing or not fitting.
    bool IsRefused() const { return record_ != Record::None && record_ != Record::Sound; }

    // With a sound record: where the container starts (right behind the separator) and ends in
    // the file, and the checksum the record gives for it.
    std::uint64_t GetContainerStart() const { return containerStart_; }
    std::uint64_t GetContainerEnd() const { return containerEnd_; }
    std::uint64_t GetChecksum() const { return checksum_; }
    // With a sound record: the bytes from the container's end to the content's end (the
    // padding and the record) as they were read, for the payload's digest.
    const unsigned char* GetRecordBytes() const { return tail_ + sizeof tail_ - tailSize_; }
    std::size_t GetRecordBytesSize() const { return tailSize_; }

private:
    Record ReadRecord(File& file, bool marked);

    bool signed_ = false;
    std::uint64_t contentEnd_ = 0;
    Record record_ = Record::None;
    std::uint64_t containerStart_ = 0;
    std::uint64_t containerEnd_ = 0;
    std::uint64_t checksum_ = 0;
    // The record and the most padding that can stand in front of it.
    unsigned char tail_[CPayloadIntegrityRecord::kSize + CPayloadIntegrityRecord::kAlignment - 1] =
        {};
    std::size_t tailSize_ = 0;
};
