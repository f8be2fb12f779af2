#include "CPayloadDecoder.h"

#include "fileops/PayloadCodec.h"
#include "fileops/TextHelpers.h"
// UniqueHandle.h names LPITEMIDLIST without including the shell header that declares it.
#include <shlobj.h>
#include "winlib/UniqueHandle.h"

namespace {

constexpr std::size_t kPathLimit = 260;

class FileSource : public PayloadSource {
public:
    explicit FileSource(HANDLE file) : file_(file) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr))
            return 0;
        return got;
    }

private:
    HANDLE file_;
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
    UniqueFile source(::CreateFileA(sourcePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source) {
        errorCode_ = kErrorOpenSource;
        return false;
    }
    UniqueFile output(::CreateFileA(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) {
        errorCode_ = kErrorCreateOutput;
        return false;
    }
    FileSource reader(source.Get());
    FileSink writer(output.Get());
    if (DecodePayload(reader, writer) == PayloadStatus::Damaged) {
        errorCode_ = kErrorDamagedPayload;
        return false;
    }
    return true;
}
