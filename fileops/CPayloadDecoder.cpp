#include "CPayloadDecoder.h"

#include "payload/CInstallerLayout.h"
#include "payload/CPayloadChecksum.h"
#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

namespace {

constexpr std::size_t kPathLimit = 260;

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
    // A record that is missing or does not fit refuses the payload before anything is decoded.
    CInstallerLayout layout;
    ReadLayout(source.Get(), layout);
    if (layout.IsRefused()) {
        errorCode_ = kErrorIntegrity;
        return false;
    }
    const bool checked = layout.GetRecord() == CInstallerLayout::Record::Sound;
    FileSource reader(source.Get(), checked ? layout.GetContainerEnd() : layout.GetContentEnd(),
                      checked ? layout.GetContainerStart() : UINT64_MAX);
    FileSink writer(output.Get());
    const PayloadStatus status = DecodePayload(reader, writer);
    // The decoded archive is not split before this check, so a damaged download is refused
    // before anything reaches the destination.
    if (checked && (!reader.ReadToLimit() || reader.GetChecksum() != layout.GetChecksum())) {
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
