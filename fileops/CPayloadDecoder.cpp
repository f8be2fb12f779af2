#include "CPayloadDecoder.h"

#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/CPeCertificateTable.h"
#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the file from its start up to a limit: the end of its own content. Bytes from a given
// offset on (the container, when an integrity record names it) pass through the checksum as
// they are read, so the check costs no second pass over the file.
class FileSource : public PayloadSource {
public:
    FileSource(HANDLE file, std::uint64_t limit, std::uint64_t checkedFrom)
        : file_(file), remaining_(limit), checkedFrom_(checkedFrom) {}

    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        if (size > remaining_)
            size = static_cast<std::size_t>(remaining_);
        DWORD got = 0;
        if (size == 0 || !::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr)) {
            failed_ = failed_ || size > 0;
            return 0;
        }
        if (offset_ + got > checkedFrom_) {
            const std::size_t skip =
                offset_ >= checkedFrom_ ? 0 : static_cast<std::size_t>(checkedFrom_ - offset_);
            checksum_.Update(buffer + skip, got - skip);
        }
        offset_ += got;
        remaining_ -= got;
        failed_ = failed_ || (got == 0 && remaining_ > 0);
        return got;
    }

    // Reads on to the limit, for a decode that stopped early; true when every byte up to the
    // limit has been read.
    bool ReadToLimit() {
        unsigned char buffer[16384];
        while (remaining_ > 0 && !failed_) {
            if (Read(buffer, sizeof buffer) == 0)
                failed_ = true;
        }
        return !failed_;
    }

    std::uint64_t GetChecksum() const { return checksum_.Finish(); }

private:
    HANDLE file_;
    std::uint64_t remaining_;
    std::uint64_t checkedFrom_;
    std::uint64_t offset_ = 0;
    bool failed_ = false;
    CPayloadChecksum checksum_;
};

// A signed installer carries its certificate table behind the payload; the payload ends where
// the table begins. Leaves the file position at the start. Any failure to read the headers
// leaves the whole file as the content, as for an unsigned file.
std::uint64_t ContentEnd(HANDLE file, bool& recordRequired) {
    recordRequired = false;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file, &size))
        return UINT64_MAX;
    unsigned char headers[CPeCertificateTable::kHeaderBytes];
    DWORD got = 0;
    if (!::ReadFile(file, headers, sizeof headers, &got, nullptr))
        got = 0;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    CPeCertificateTable table;
    table.Locate(headers, got, static_cast<std::uint64_t>(size.QuadPart));
    recordRequired = CPayloadIntegrityRecord::IsRequired(headers, got);
    return table.GetContentEnd();
}

// Write results are not looked at: a short output is caught when the archive is split, which
// checks every record against the file's size.
class FileSink : public PayloadSink {
public:
    explicit FileSink(HANDLE file) : file_(file) {}
    void Write(const unsigned char* data, std::size_t size) override {
        DWORD written = 0;
        ::WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr);
    }

private:
    HANDLE file_;
};

bool ReadAt(HANDLE file, std::uint64_t offset, unsigned char* buffer, std::size_t size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    while (size > 0) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr) || got == 0)
            return false;
        buffer += got;
        size -= got;
    }
    return true;
}

enum class Integrity { NoRecord, Present, Broken };

// Looks for the builder's integrity record at the end of the content. When it is there, the
// container must stand right behind a separator with the recorded length; its checksum is
// compared when the decode has read it. Leaves the file position at the start.
Integrity FindRecord(HANDLE file, std::uint64_t contentEnd, CPayloadIntegrityRecord& record) {
    unsigned char tail[CPayloadIntegrityRecord::kSize];
    const bool present = contentEnd >= sizeof tail &&
                         ReadAt(file, contentEnd - sizeof tail, tail, sizeof tail) &&
                         record.Read(tail, contentEnd);
    Integrity result = Integrity::NoRecord;
    if (present) {
        result = Integrity::Broken;
        unsigned char separator[kSeparatorSize];
        unsigned char found[kSeparatorSize];
        CPayloadDecoder::GetSeparator(separator);
        const std::uint64_t start = record.GetContainerStart();
        if (record.IsConsistent() && start >= kSeparatorSize &&
            ReadAt(file, start - kSeparatorSize, found, sizeof found) &&
            std::memcmp(found, separator, sizeof separator) == 0)
            result = Integrity::Present;
    }
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return result;
}

// A refused payload leaves nothing decoded behind.
void Empty(HANDLE file) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
}

} // namespace

void CPayloadDecoder::GetSeparator(unsigned char* buffer) {
    GetPayloadSeparator(buffer);
}

bool CPayloadDecoder::Decode(const char* sourcePath, const char* outputPath) {
    if (!IsValidPath(sourcePath, kPathLimit) || !IsValidPath(outputPath, kPathLimit)) {
        errorCode_ = kErrorInvalidPath;
        return false;
    }
    // Sharing reads lets the running installer open its own executable.
    UniqueFile source(CreateFileAt(sourcePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!source) {
        errorCode_ = kErrorOpenSource;
        return false;
    }
    UniqueFile output(
        CreateFileAt(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!output) {
        errorCode_ = kErrorCreateOutput;
        return false;
    }
    bool recordRequired = false;
    std::uint64_t contentEnd = ContentEnd(source.Get(), recordRequired);
    CPayloadIntegrityRecord record;
    const Integrity integrity = FindRecord(source.Get(), contentEnd, record);
    if (integrity == Integrity::Broken || (recordRequired && integrity != Integrity::Present)) {
        errorCode_ = kErrorIntegrity;
        return false;
    }
    const bool checked = integrity == Integrity::Present;
    if (checked)
        contentEnd = record.GetContainerEnd();
    FileSource reader(source.Get(), contentEnd, checked ? record.GetContainerStart() : UINT64_MAX);
    FileSink writer(output.Get());
    const PayloadStatus status = DecodePayload(reader, writer);
    // The decoded archive is not split before this check, so a damaged download is refused
    // before anything reaches the destination.
    if (checked && (!reader.ReadToLimit() || reader.GetChecksum() != record.GetChecksum())) {
        Empty(output.Get());
        errorCode_ = kErrorIntegrity;
        return false;
    }
    if (status == PayloadStatus::Damaged) {
        errorCode_ = kErrorDamagedPayload;
        return false;
    }
    return true;
}
