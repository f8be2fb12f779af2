#include "fileops/CPayloadNameTable.h"

#include "payload/ArchiveFormat.h"
#include "payload/PayloadCodec.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"

#include <windows.h>
#include "winlib/UniqueHandle.h"

#include <algorithm>
#include <cstring>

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
    void Parse() {
        if (bytes_.size() < kArchiveHeaderSize)
            return;
        if (std::memcmp(bytes_.data(), "MCA", 3) != 0) {
            state_ = State::Invalid;
            return;
        }
        std::vector<std::string> names;
        const std::size_t count = bytes_[3];
        std::size_t at = kArchiveHeaderSize;
        for (std::size_t entry = 0; entry < count; ++entry) {
            if (bytes_.size() < at + 2)
                return;
            const std::size_t length = bytes_[at] | (bytes_[at + 1] << 8);
            at += 2;
            if (bytes_.size() < at + length)
                return;
            std::string name(reinterpret_cast<const char*>(bytes_.data() + at), length);
            name.erase(std::min(name.find('\0'), name.size()));
            names.push_back(std::move(name));
            at += length;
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
