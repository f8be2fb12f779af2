#include "CInstallerBuilder.h"

#include "EntryName.h"
#include "ShiftJisName.h"
#include "StubImage.h"
#include "fileops/ArchiveFormat.h"
#include "fileops/CPayloadChecksum.h"
#include "fileops/CPayloadIntegrityRecord.h"
#include "fileops/PayloadCodec.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Long steps report at least this often.
const std::size_t kProgressStep = 1 << 20;
// The encoder continues one stream across calls given whole blocks; this is 1024 blocks.
const std::size_t kEncodeChunk = std::size_t(kDefaultBlockSize) * 1024;

std::string Quoted(const fs::path& path) {
    return "\"" + ToDisplayName(path) + "\"";
}

bool ReadWholeFile(const fs::path& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return static_cast<std::streamoff>(in.gcount()) == size;
}

// The decoder's input: the finished installer in memory.
class MemorySource : public PayloadSource {
public:
    explicit MemorySource(const std::vector<unsigned char>& data) : data_(data) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, data_.size() - at_);
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer);
        at_ += count;
        return count;
    }

private:
    const std::vector<unsigned char>& data_;
    std::size_t at_ = 0;
};

// The decoder's output, compared with the expected archive as it comes, so the check needs no
// second copy of the archive.
class CompareSink : public PayloadSink {
public:
    explicit CompareSink(const std::vector<unsigned char>& expected) : expected_(expected) {}
    void Write(const unsigned char* data, std::size_t size) override {
        if (size > expected_.size() - at_ ||
            !std::equal(data, data + size, expected_.begin() + static_cast<std::ptrdiff_t>(at_)))
            differs_ = true;
        at_ = std::min(expected_.size(), at_ + size);
    }
    bool Matches() const { return !differs_ && at_ == expected_.size(); }

private:
    const std::vector<unsigned char>& expected_;
    std::size_t at_ = 0;
    bool differs_ = false;
};

} // namespace

void CInstallerBuilder::SetStub(const fs::path& stub) {
    stub_ = stub;
}

bool CInstallerBuilder::AddFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Fail(kInputUnreadable, Quoted(folder) + ": not a folder");
    std::vector<Source> found;
    // Symbolic links to folders are not followed: a link back up the tree would never end.
    fs::recursive_directory_iterator it(folder, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        Source source;
        source.diskPath = it->path();
        for (const fs::path& component : it->path().lexically_relative(folder))
            source.components.push_back(component);
        found.push_back(source);
    }
    if (error)
        return Fail(kInputUnreadable, Quoted(folder) + ": cannot be listed: " + error.message());
    sources_.insert(sources_.end(), found.begin(), found.end());
    return true;
}

bool CInstallerBuilder::AddListFile(const fs::path& listFile) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(listFile, bytes))
        return Fail(kInputUnreadable, Quoted(listFile) + ": cannot be read");
    std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    const fs::path base = listFile.parent_path();
    std::vector<Source> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Every part is kept, empty ones too, so that "/x" and "a//b" are refused as names
        // instead of being quietly read as "x" and "a/b".
        Source source;
        source.diskPath = base;
        std::size_t from = 0;
        for (;;) {
            const std::size_t separator = line.find_first_of("/\\", from);
            const std::string part = line.substr(from, separator - from);
            const fs::path component = fs::u8path(part);
            source.components.push_back(component);
            if (!part.empty())
                source.diskPath /= component;
            if (separator == std::string::npos)
                break;
            from = separator + 1;
        }
        found.push_back(source);
    }
    sources_.insert(sources_.end(), found.begin(), found.end());
    return true;
}

bool CInstallerBuilder::BuildArchive(std::vector<unsigned char>& archive) {
    summary_ = BuildSummary();
    errorCode_ = kNoError;
    errorText_.clear();
    return CheckSources() && MakeArchive(archive);
}

bool CInstallerBuilder::Build(const fs::path& output) {
    summary_ = BuildSummary();
    errorCode_ = kNoError;
    errorText_.clear();
    if (stub_.empty() || output.empty())
        return Fail(kNothingToBuild, "no stub or no output was given");

    std::vector<unsigned char> stub;
    if (!ReadStub(stub))
        return false;
    // Only an existing output can be the same file as an input.
    std::error_code error;
    if (fs::exists(output, error)) {
        if (fs::equivalent(output, stub_, error))
            return Fail(kOutputFailed, Quoted(output) + ": the output would replace the stub");
        for (const Source& source : sources_) {
            if (fs::equivalent(source.diskPath, output, error))
                return Fail(kOutputFailed, Quoted(output) +
                                               ": the output is one of the input files; write it "
                                               "outside the input folder");
        }
    }
    if (!CheckSources())
        return false;

    std::vector<unsigned char> archive;
    if (!MakeArchive(archive))
        return false;
    const auto encodeStart = std::chrono::steady_clock::now();
    const std::vector<unsigned char> container = EncodeArchive(archive);
    const std::chrono::duration<double> encodeTime = std::chrono::steady_clock::now() - encodeStart;

    stub.reserve(stub.size() + kSeparatorSize + container.size());
    std::vector<unsigned char> installer = std::move(stub);
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    installer.insert(installer.end(), separator, separator + kSeparatorSize);
    installer.insert(installer.end(), container.begin(), container.end());

    if (!SelfCheck(installer, archive))
        return false;
    CPayloadChecksum checksum;
    checksum.Update(container.data(), container.size());
    CPayloadIntegrityRecord::Append(installer, container.size(), checksum.Finish());
    CPayloadIntegrityRecord::MarkRequired(installer);
    if (!WriteAtomically(output, installer))
        return false;
    summary_.archiveBytes = archive.size();
    summary_.payloadBytes = installer.size() - summary_.stubBytes;
    summary_.installerBytes = installer.size();
    summary_.encodeSeconds = encodeTime.count();
    return true;
}

std::vector<unsigned char>
CInstallerBuilder::EncodeArchive(const std::vector<unsigned char>& archive) {
    std::vector<unsigned char> container;
    WriteContainerHeader(container, kDefaultBlockSize);
    Report("encoding", 0, archive.size());
    for (std::size_t at = 0; at < archive.size(); at += kEncodeChunk) {
        const std::size_t size = std::min(kEncodeChunk, archive.size() - at);
        EncodeBlocks(archive.data() + at, size, container, kDefaultBlockSize);
        Report("encoding", at + size, archive.size());
    }
    return container;
}

bool CInstallerBuilder::Fail(std::uint16_t code, const std::string& text) {
    errorCode_ = code;
    errorText_ = text;
    return false;
}

bool CInstallerBuilder::ReadStub(std::vector<unsigned char>& stub) {
    if (!ReadWholeFile(stub_, stub))
        return Fail(kStubUnreadable, Quoted(stub_) + ": the stub cannot be read");
    const std::string problem = CheckStubImage(stub);
    if (!problem.empty())
        return Fail(kBadStub, Quoted(stub_) + ": cannot carry a payload: " + problem);
    summary_.stubBytes = stub.size();
    return true;
}

bool CInstallerBuilder::CheckSources() {
    std::vector<std::string> problems;
    for (Source& source : sources_) {
        const std::string who = Quoted(source.diskPath) + ": ";
        std::string name;
        std::string problem;
        for (std::size_t i = 0; i < source.components.size() && problem.empty(); ++i) {
            std::string component;
            if (!ToShiftJisName(source.components[i], component)) {
                problem = "its name " + Quoted(source.components[i]) +
                          " cannot be written in Shift-JIS (code page 932)";
                break;
            }
            problem = CheckNameComponent(component, i == 0);
            name += (i == 0 ? "" : "\\") + component;
        }
        if (problem.empty() && name.size() > kArchiveMaxNameLength)
            problem = "its name is " + std::to_string(name.size()) +
                      " bytes long in Shift-JIS; an archive name holds at most 65535";
        if (!problem.empty()) {
            problems.push_back(who + problem);
            continue;
        }
        source.name = name;
        std::error_code error;
        const fs::file_status status = fs::status(source.diskPath, error);
        if (error || !fs::is_regular_file(status)) {
            problems.push_back(who + (error ? "cannot be read: " + error.message()
                                            : std::string("not a regular file")));
            continue;
        }
        source.size = fs::file_size(source.diskPath, error);
        if (error)
            problems.push_back(who + "cannot be read: " + error.message());
        else if (source.size > kArchiveMaxEntrySize)
            problems.push_back(who + "it is " + std::to_string(source.size) +
                               " bytes; an archive entry holds at most 4294967295 (4 GiB - 1)");
    }
    if (sources_.size() > kArchiveMaxEntries)
        problems.push_back(std::to_string(sources_.size()) +
                           " files were given; an archive holds at most 255");
    {
        std::stable_sort(sources_.begin(), sources_.end(),
                         [](const Source& a, const Source& b) { return a.name < b.name; });
        // Windows compares names without regard to case: A.txt and a.txt are one file there, and
        // a file cannot stand where another entry needs a folder.
        std::map<std::string, const Source*> files;
        std::map<std::string, const Source*> folders;
        for (const Source& source : sources_) {
            if (source.name.empty())
                continue; // refused above
            const std::string folded = FoldNameCase(source.name);
            auto inserted = files.emplace(folded, &source);
            if (!inserted.second)
                problems.push_back(Quoted(source.diskPath) + ": it would be the same file as " +
                                   Quoted(inserted.first->second->diskPath) + " on Windows");
            for (std::size_t at = 0; at < folded.size(); ++at) {
                if (IsShiftJisLeadByte(static_cast<unsigned char>(folded[at]))) {
                    ++at;
                    continue;
                }
                if (folded[at] == '\\')
                    folders.emplace(folded.substr(0, at), &source);
            }
        }
        for (const auto& folder : folders) {
            auto file = files.find(folder.first);
            if (file != files.end())
                problems.push_back(Quoted(file->second->diskPath) + ": it would stand where " +
                                   Quoted(folder.second->diskPath) + " needs a folder");
        }
    }
    if (problems.empty())
        return true;
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : "\n") + problem;
    return Fail(kBadEntries, text);
}

bool CInstallerBuilder::MakeArchive(std::vector<unsigned char>& archive) {
    std::uint64_t total = 0;
    for (const Source& source : sources_)
        total += source.size;
    std::vector<ArchiveEntry> entries;
    std::uint64_t done = 0;
    Report("reading", 0, total);
    for (const Source& source : sources_) {
        ArchiveEntry entry;
        entry.name = source.name;
        if (!ReadWholeFile(source.diskPath, entry.data))
            return Fail(kInputUnreadable, Quoted(source.diskPath) + ": cannot be read");
        // The checks were made on the size seen before; a file that changed since may no
        // longer fit.
        if (entry.data.size() != source.size)
            return Fail(kInputUnreadable, Quoted(source.diskPath) + ": changed while it was read");
        done += entry.data.size();
        entries.push_back(std::move(entry));
        Report("reading", done, total);
    }
    summary_.entries = entries.size();
    summary_.contentBytes = total;
    if (!WriteArchive(entries, archive))
        return Fail(kBadEntries, "the files do not fit the archive format");
    return true;
}

bool CInstallerBuilder::SelfCheck(const std::vector<unsigned char>& installer,
                                  const std::vector<unsigned char>& archive) {
    Report("checking", 0, installer.size());
    MemorySource source(installer);
    CompareSink sink(archive);
    const PayloadStatus status = DecodePayload(source, sink);
    Report("checking", installer.size(), installer.size());
    if (status != PayloadStatus::Decoded || !sink.Matches())
        return Fail(kSelfCheckFailed, "the finished installer does not decode back to its archive; "
                                      "nothing was written");
    return true;
}

bool CInstallerBuilder::WriteAtomically(const fs::path& output,
                                        const std::vector<unsigned char>& installer) {
    // The temporary file sits beside the output so that the rename stays on one file system.
    std::random_device random;
    fs::path temporary = output;
    temporary += ".partial" + std::to_string(random() % 1000000);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        Report("writing", 0, installer.size());
        if (out) {
            for (std::size_t at = 0; at < installer.size() && out; at += kProgressStep) {
                const std::size_t size = std::min(kProgressStep, installer.size() - at);
                out.write(reinterpret_cast<const char*>(installer.data() + at),
                          static_cast<std::streamsize>(size));
                Report("writing", at + size, installer.size());
            }
            out.close();
        }
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return Fail(kOutputFailed, Quoted(temporary) + ": cannot be written");
        }
    }
    std::error_code error;
    fs::rename(temporary, output, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Fail(kOutputFailed, Quoted(output) + ": cannot be replaced: " + error.message());
    }
    return true;
}

void CInstallerBuilder::Report(const char* step, std::uint64_t done, std::uint64_t total) {
    if (progress_ != nullptr)
        progress_->OnProgress(step, done, total);
}
