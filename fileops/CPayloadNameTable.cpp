#include "fileops/CPayloadNameTable.h"

#include "payload/ArchiveFormat.h"
#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"

#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>

namespace {

// Collects the decoded bytes until the archive's name table is complete, then takes no more.
class NameTableSink : public PayloadSink {
public:
    enum class State { NeedMore, Complete, Invalid };

    void Write(const unsigned char* data, std::size_t size) override {
        if (state_ != State::NeedMore)
            return;
        bytes_.insert(bytes_.end(), data, data + size);
        Parse();
    }

    State GetState() const { return state_; }
    const std::vector<std::string>& Names() const { return names_; }

private:
    // The bytes so far are read again from their start on every write; the table of a real
    // payload is complete within the first one.
    void Parse() {
        PayloadMemorySource input(bytes_.data(), bytes_.size());
        std::size_t count = 0;
        const ArchiveRead header = ReadArchiveHeader(input, count);
        if (header == ArchiveRead::NotArchive)
            state_ = State::Invalid;
        if (header != ArchiveRead::Complete)
            return;
        std::vector<std::string> names(count);
        for (std::string& name : names) {
            if (ReadArchiveName(input, name) != ArchiveRead::Complete)
                return;
        }
        names_ = std::move(names);
        state_ = State::Complete;
    }

    std::vector<unsigned char> bytes_;
    std::vector<std::string> names_;
    State state_ = State::NeedMore;
};

// Reads the installer file until the sink has what it needs: the decoder then sees the input
// end and stops within the chunk it holds.
class FileUntilDoneSource : public PayloadSource {
public:
    FileUntilDoneSource(HANDLE file, const NameTableSink& sink) : file_(file), sink_(sink) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        if (sink_.GetState() != NameTableSink::State::NeedMore)
            return 0;
        DWORD got = 0;
        if (!::ReadFile(file_, buffer, static_cast<DWORD>(size), &got, nullptr))
            return 0;
        return got;
    }

private:
    HANDLE file_;
    const NameTableSink& sink_;
};

} // namespace

bool CPayloadNameTable::Read(const char* installerPath) {
    names_.clear();
    if (!IsValidPath(installerPath, kPathLimit))
        return false;
    UniqueFile file(CreateFileAt(installerPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        return false;
    NameTableSink sink;
    FileUntilDoneSource source(file.Get(), sink);
    // The decoder's own verdict does not matter: stopping the input early may well leave it
    // with a cut-off block. The table counts once it is complete.
    DecodePayload(source, sink);
    if (sink.GetState() != NameTableSink::State::Complete)
        return false;
    names_ = sink.Names();
    return true;
}

std::size_t CPayloadNameTable::GetLongestNameLength() const {
    std::size_t longest = 0;
    for (const std::string& name : names_)
        longest = std::max(longest, name.size());
    return longest;
}
