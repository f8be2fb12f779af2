#include "CPayloadDecoder.h"

#include "payload/CInstallerLayout.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CSha256.h"
#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "winlib/UniqueHandle.h"

#include <memory>

namespace {

// Reads a given number of bytes from the file's current position: the content of a plain
// payload from the file's start, or exactly the container that an integrity record names. The
// container's bytes pass through the checksum, and through the digest when the image holds
// one, as they are read, so the checks cost no second pass over the file.
class FileSource : public PayloadSource {
public:
    FileSource(HANDLE file, std::uint64_t length, CPayloadChecksum* checksum, CSha256* digest)
        : file_(file), remaining_(length), checksum_(checksum), digest_(digest) {}

    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        if (size > remaining_)
            size = static_cast<std::size_t>(remaining_);
        DWORD got = 0;
        if (size == 0 || !::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr)) {
            failed_ = failed_ || size > 0;
            return 0;
        }
        if (checksum_ != nullptr)
            checksum_->Update(buffer, got);
        if (digest_ != nullptr)
            digest_->Update(buffer, got);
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

private:
    HANDLE file_;
    std::uint64_t remaining_;
    CPayloadChecksum* checksum_;
    CSha256* digest_;
    bool failed_ = false;
};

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

// The installer file for its layout, read through the decoder's handle.
class LayoutFile : public CInstallerLayout::File {
public:
    explicit LayoutFile(HANDLE file) : file_(file) {}
    bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t size) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(file_, position, nullptr, FILE_BEGIN))
            return false;
        while (size > 0) {
            DWORD got = 0;
            if (!::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr) || got == 0)
                return false;
            buffer += got;
            size -= got;
        }
        return true;
    }

private:
    HANDLE file_;
};

// The parts of the installer file; leaves the file position at the start.
void ReadLayout(HANDLE file, CInstallerLayout& layout) {
    LARGE_INTEGER size = {};
    const std::uint64_t fileSize =
        ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : UINT64_MAX;
    LayoutFile layoutFile(file);
    layout.Read(layoutFile, fileSize);
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
}

bool SeekTo(HANDLE file, std::uint64_t offset) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != FALSE;
}

// Sharing reads lets the running installer open its own executable.
inline HANDLE OpenSource(const char* sourcePath) {
    return CreateFileAt(sourcePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL);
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
    UniqueFile source(OpenSource(sourcePath));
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
    return DecodeOpen(source.Get(), output.Get());
}

bool CPayloadDecoder::Decode(const char* sourcePath, const UniqueFile& output) {
    if (!IsValidPath(sourcePath, kPathLimit)) {
        errorCode_ = kErrorInvalidPath;
        return false;
    }
    UniqueFile source(OpenSource(sourcePath));
    if (!source) {
        errorCode_ = kErrorOpenSource;
        return false;
    }
    if (!output) {
        errorCode_ = kErrorCreateOutput;
        return false;
    }
    Empty(output.Get());
    return DecodeOpen(source.Get(), output.Get());
}

bool CPayloadDecoder::DecodeOpen(HANDLE source, HANDLE output) {
    // A record that is missing or does not fit refuses the payload before anything is decoded,
    // and so does an image that holds a digest when no sound record names the container.
    CInstallerLayout layout;
    ReadLayout(source, layout);
    const bool checked = layout.GetRecord() == CInstallerLayout::Record::Sound;
    std::unique_ptr<CSha256> digest(digestRequired_ ? new CSha256 : nullptr);
    if (layout.IsRefused() || (digest && (!checked || !digest->IsReady())) ||
        (checked && !SeekTo(source, layout.GetContainerStart()))) {
        errorCode_ = kErrorIntegrity;
        return false;
    }
    // With a record the decoder takes exactly the container it names, whatever the image
    // holds in front of it; without one, the first separator in the content.
    CPayloadChecksum checksum;
    FileSource reader(source,
                      checked ? layout.GetContainerEnd() - layout.GetContainerStart()
                              : layout.GetContentEnd(),
                      checked ? &checksum : nullptr, digest.get());
    FileSink writer(output);
    const PayloadStatus status =
        checked ? DecodeContainer(reader, writer) : DecodePayload(reader, writer);
    // The decoded archive is not split before these checks, so a damaged download, or a
    // payload that is not the one the signed image was built with, is refused before anything
    // reaches the destination. The digest covers the record as well, as it was read.
    bool sound = checked && reader.ReadToLimit() && checksum.Finish() == layout.GetChecksum();
    if (sound && digest) {
        digest->Update(layout.GetRecordBytes(), layout.GetRecordBytesSize());
        CSha256::Digest found;
        sound = digest->Finish(found) && found == digest_;
    }
    if (checked && !sound) {
        Empty(output);
        errorCode_ = kErrorIntegrity;
        return false;
    }
    if (status == PayloadStatus::Damaged) {
        errorCode_ = kErrorDamagedPayload;
        return false;
    }
    return true;
}
