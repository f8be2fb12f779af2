/*
 * Packs files behind a stub program as one installer and decodes the result before it takes the
 * output's name. AddFolder and AddListFile gather sources_; Build reads the stub, has CheckSources
 * name, vet and sort the sources, and streams them through CArchiveStream and CParallelEncoder
 * into a temporary file. SelfCheck decodes that file and compares it with a digest taken on the
 * way in, then a rename puts it in place. BuildArchive stops at the plain archive, held in memory.
 * Failing steps leave a code and a text through Fail.
 */
#include "CInstallerBuilder.h"

#include "CArchiveStream.h"
#include "CParallelEncoder.h"
#include "EntryName.h"
#include "ShiftJisName.h"
#include "StubImage.h"
#include "payload/ArchiveFormat.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The self-check reports at least this often.
const std::uint64_t kProgressStep = 1 << 20;

// The programs that the installer's fixed shortcuts and its Apps & features entry point at, in
// the top of the installation folder (pages/InstallWorker.cpp), and what points at each.
struct ShortcutTarget {
    const char* file;
    // Placed in the warning directly before "will point at", so it must read as the subject of
    // that sentence.
    const char* pointers;
};
const ShortcutTarget kShortcutTargets[] = {
    {"Quendo.exe", u8"the shortcut \"Quendo\" (in the program group, and in Startup when "
                   u8"chosen) and the Apps & features entry's icon"},
    {"Purgo.exe", u8"the shortcut \"アンインストール\" and the Apps & features entry's "
                  u8"uninstall command"},
};

std::string Quoted(const fs::path& path) {
    return "\"" + ToDisplayName(path) + "\"";
}

// Takes the size from the end offset and succeeds only when exactly that many bytes arrive. An
// empty file gives an empty buffer and true.
bool ReadWholeFile(const fs::path& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg returns -1 on failure, which must be caught before the cast to an unsigned size.
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return static_cast<std::streamoff>(in.gcount()) == size;
}

// FNV-1a over the archive's bytes, 64 bits: the self-check compares the decoded output with
// the archive without keeping either.
class ArchiveDigest {
public:
    // Works byte by byte from the stored value, so the result does not depend on how the data is
    // cut up. SelfCheck needs this: the encoder's batches and the decoder's writes may differ in
    // size.
    void Add(const unsigned char* data, std::size_t size) {
        std::uint64_t value = value_;
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ data[i]) * 0x100000001B3ull;
        value_ = value;
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// The decoder's input: the written installer, with progress every MiB.
class FileSource : public PayloadSource {
public:
    FileSource(std::ifstream& in, std::uint64_t end, std::function<void(std::uint64_t)> progress)
        : in_(in), end_(end), progress_(std::move(progress)) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        // Capping at end_ makes the decoder see the end of its input there, although the file goes
        // on. It also keeps done_ from passing end_, so the subtraction cannot wrap.
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - done_));
        if (size == 0)
            return 0;
        in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        const std::size_t got = static_cast<std::size_t>(in_.gcount());
        done_ += got;
        // Reports when the count of whole MiB changes: going from 1000000 to 1100000 passes
        // 1048576, so the quotient goes from 0 to 1. A read that crosses several steps reports
        // once.
        if (done_ / kProgressStep != (done_ - got) / kProgressStep)
            progress_(done_);
        return got;
    }

private:
    // Held by reference, so the stream must outlive this source.
    std::ifstream& in_;
    std::uint64_t end_;
    std::function<void(std::uint64_t)> progress_;
    std::uint64_t done_ = 0;
};

// The decoder's output, counted and digested as it comes.
class DigestSink : public PayloadSink {
public:
    void Write(const unsigned char* data, std::size_t size) override {
        digest_.Add(data, size);
        size_ += size;
    }
    std::uint64_t Size() const { return size_; }
    std::uint64_t Digest() const { return digest_.Value(); }

private:
    ArchiveDigest digest_;
    std::uint64_t size_ = 0;
};

} // namespace

void CInstallerBuilder::SetStub(const fs::path& stub) {
    // Only the path is kept; Build reads and checks the stub, so a bad path shows up there.
    stub_ = stub;
}

bool CInstallerBuilder::AddFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Fail(kInputUnreadable, Quoted(folder) + ": not a folder");
    // Collected apart from sources_ so that a listing that breaks off halfway adds nothing.
    std::vector<Source> found;
    // Symbolic links to folders are not followed: a link back up the tree would never end.
    fs::recursive_directory_iterator it(folder, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from error, which ends the loop. An entry whose type cannot be told is still
        // added, and CheckSources judges it.
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        Source source;
        source.diskPath = it->path();
        // The name starts below the given folder: for the folder "in", the file in/a/b.txt gets
        // the components "a" and "b.txt".
        for (const fs::path& component : it->path().lexically_relative(folder))
            source.components.push_back(component);
        found.push_back(source);
    }
    // A failed increment ends the loop just as the last entry does; this test tells the two apart.
    if (error)
        return Fail(kInputUnreadable, Quoted(folder) + ": cannot be listed: " + error.message());
    sources_.insert(sources_.end(), found.begin(), found.end());
    inputs_ += (inputs_.empty() ? "" : ", ") + Quoted(folder);
    return true;
}

bool CInstallerBuilder::AddListFile(const fs::path& listFile) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(listFile, bytes))
        return Fail(kInputUnreadable, Quoted(listFile) + ": cannot be read");
    std::string text(bytes.begin(), bytes.end());
    // A UTF-8 byte order mark would otherwise become part of the first line, spoiling its name or
    // hiding its #.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // Names in the list are taken relative to the folder of the list file, not to the current
    // folder.
    const fs::path base = listFile.parent_path();
    std::vector<Source> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a newline, end is text.size(), so start lands one past it and
        // the loop ends.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a # in the first column marks a comment; with a space before it the line is taken
        // as a name.
        if (line.empty() || line[0] == '#')
            continue;
        // Every part is kept, empty ones too, so that "/x" and "a//b" are refused as names
        // instead of being quietly read as "x" and "a/b".
        Source source;
        source.diskPath = base;
        std::size_t from = 0;
        for (;;) {
            const std::size_t separator = line.find_first_of("/\\", from);
            // When no separator is left, npos - from exceeds the rest of the line and substr stops
            // at its end.
            const std::string part = line.substr(from, separator - from);
            const fs::path component = fs::u8path(part);
            source.components.push_back(component);
            // Appending an empty component would add a bare separator to the disk path. The empty
            // part stays in components, where the name check sees it.
            if (!part.empty())
                source.diskPath /= component;
            if (separator == std::string::npos)
                break;
            from = separator + 1;
        }
        found.push_back(source);
    }
    sources_.insert(sources_.end(), found.begin(), found.end());
    inputs_ += (inputs_.empty() ? "" : ", ") + Quoted(listFile);
    return true;
}

bool CInstallerBuilder::BuildArchive(std::vector<unsigned char>& archive) {
    // Clears what an earlier run left behind, so that the summary and error belong to this one.
    summary_ = BuildSummary();
    errorCode_ = kNoError;
    errorText_.clear();
    if (!CheckSources())
        return false;
    // The archive whole in memory: for checking a finished installer against its files.
    std::vector<CArchiveStream::File> files;
    // Must follow CheckSources, which fills in name and size and puts the sources in their final
    // order.
    for (const Source& source : sources_)
        files.push_back({source.diskPath, source.name, source.size});
    CArchiveStream stream(std::move(files));
    archive.assign(static_cast<std::size_t>(stream.Size()), 0);
    std::size_t got = 0;
    // The buffer has exactly the announced size, so one Read has to fill it completely.
    if (!stream.Read(archive.data(), archive.size(), got) || got != archive.size())
        return Fail(kInputUnreadable, stream.GetErrorText());
    return true;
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
        // equivalent asks whether two paths lead to the same file, so another spelling or a hard
        // link is caught too.
        if (fs::equivalent(output, stub_, error))
            return Fail(kOutputFailed, Quoted(output) + ": the output would replace the stub");
        for (const Source& source : sources_) {
            // A source that does not exist gives false here and is reported by CheckSources below.
            if (fs::equivalent(source.diskPath, output, error))
                return Fail(kOutputFailed, Quoted(output) +
                                               ": the output is one of the input files; write it "
                                               "outside the input folder");
        }
    }
    if (!CheckSources())
        return false;
    // CheckSources accepts an empty list, so this case needs its own test.
    if (sources_.empty())
        return Fail(kNoEntries, "no file to install in " +
                                    (inputs_.empty() ? std::string("what was given") : inputs_) +
                                    "; an installer needs at least one, nothing was written");
    // In strict mode the warnings become the error text, one to a line, and the build stops before
    // anything is written.
    if (strict_ && !warnings_.empty()) {
        std::string text;
        for (const std::string& warning : warnings_)
            text += (text.empty() ? "" : "\n") + warning;
        return Fail(kStrictWarnings, text);
    }

    std::vector<CArchiveStream::File> files;
    for (const Source& source : sources_) {
        files.push_back({source.diskPath, source.name, source.size});
        summary_.contentBytes += source.size;
    }
    summary_.entries = files.size();
    CArchiveStream archive(std::move(files));

    // The temporary file sits beside the output so that the rename stays on one file system.
    std::random_device random;
    fs::path temporary = output;
    // += extends the file name where /= would add a component: setup.exe becomes something like
    // setup.exe.partial4711.
    temporary += ".partial" + std::to_string(random() % 1000000);
    std::uint64_t archiveDigest = 0;
    // The order matters: WriteInstaller sets archiveDigest, and SelfCheck, reached only after a
    // successful write, compares against it.
    const bool built = WriteInstaller(temporary, stub, archive, archiveDigest) &&
                       SelfCheck(temporary, archive.Size(), archiveDigest);
    if (!built) {
        // The failing step has already set the error code and text, so the outcome of the removal
        // is dropped.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    // An existing output stays untouched up to this point; it is replaced only by a file that has
    // passed SelfCheck.
    fs::rename(temporary, output, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Fail(kOutputFailed, Quoted(output) + ": cannot be replaced: " + error.message());
    }
    summary_.archiveBytes = archive.Size();
    summary_.installerBytes = summary_.stubBytes + summary_.payloadBytes;
    return true;
}

// The one place where the installer is put together, in file order: the stub, the separator,
// then the container (its header and the blocks) as it is encoded. The archive is read, encoded
// and written a batch at a time, so memory stays the same whatever the payload's size.
bool CInstallerBuilder::WriteInstaller(const fs::path& path, const std::vector<unsigned char>& stub,
                                       CArchiveStream& archive, std::uint64_t& archiveDigest) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return Fail(kOutputFailed, Quoted(path) + ": cannot be written");
    // The stub is marked as one whose payload carries an integrity record.
    std::vector<unsigned char> markedStub(stub);
    // Works on a copy. SelfCheck counts from summary_.stubBytes, the size of the unmarked stub, so
    // marking has to leave the size as it is.
    CPayloadIntegrityRecord::MarkRequired(markedStub);
    out.write(reinterpret_cast<const char*>(markedStub.data()),
              static_cast<std::streamsize>(markedStub.size()));
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    out.write(reinterpret_cast<const char*>(separator), kSeparatorSize);
    summary_.payloadBytes = kSeparatorSize;
    // The running length, checksum and digest start afresh here, since PutContainerBytes only adds
    // to them and a builder may build more than once.
    containerBytes_ = 0;
    containerChecksum_.Reset();
    payloadDigest_.reset(digestSlot_ != 0 ? new CSha256 : nullptr);

    CParallelEncoder encoder(kDefaultBlockSize, threads_);
    summary_.threads = encoder.Threads();
    std::vector<unsigned char> header;
    WriteContainerHeader(header, encoder.BlockSize());
    // The header goes the same way as the blocks, so the container's length, checksum and digest
    // cover it.
    PutContainerBytes(out, header.data(), header.size());

    const auto start = std::chrono::steady_clock::now();
    ArchiveDigest digest;
    std::vector<unsigned char> batch(encoder.BatchSize());
    std::vector<unsigned char> blocks;
    Report("encoding", 0, archive.Size());
    for (;;) {
        std::size_t got = 0;
        if (!archive.Read(batch.data(), batch.size(), got))
            return Fail(kInputUnreadable, archive.GetErrorText());
        if (got == 0)
            break;
        // Taken from the plain archive before encoding, because SelfCheck compares it with decoded
        // bytes.
        digest.Add(batch.data(), got);
        EncodeBatch(encoder, batch.data(), got, blocks);
        PutContainerBytes(out, blocks.data(), blocks.size());
        Report("encoding", archive.Position(), archive.Size());
        // Read falls short only at the end of the archive. With a batch of 100, an archive of 250
        // bytes ends here on the third batch; one of 200 needs a third read, which gets 0 and
        // leaves above.
        if (got < batch.size())
            break;
    }
    // Can be made only after the last block, when length and checksum are final. The first
    // argument is the offset at which the record itself begins.
    const std::vector<unsigned char> record = CPayloadIntegrityRecord::Make(
        markedStub.size() + kSeparatorSize + containerBytes_, containerBytes_,
        containerChecksum_.Finish());
    // Written directly and not through PutContainerBytes: containerBytes_ must remain the length
    // of the container alone, as SelfCheck stops decoding there.
    out.write(reinterpret_cast<const char*>(record.data()),
              static_cast<std::streamsize>(record.size()));
    summary_.payloadBytes += record.size();
    if (digestSlot_ != 0 && !WriteDigest(out, record))
        return false;
    // Closing flushes what is still buffered, so the test after it also catches a disk that filled
    // up at the very end. Earlier failed writes show here too, as the stream keeps its error
    // state.
    out.close();
    if (!out)
        return Fail(kOutputFailed, Quoted(path) + ": cannot be written");
    // Covers reading the files and writing the output as well as the encoding itself.
    const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
    summary_.encodeSeconds = time.count();
    archiveDigest = digest.Value();
    return true;
}

// Every byte of the container passes here, in order, as it is written.
void CInstallerBuilder::PutContainerBytes(std::ofstream& out, const unsigned char* data,
                                          std::size_t size) {
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    summary_.payloadBytes += size;
    containerBytes_ += size;
    containerChecksum_.Update(data, size);
    // Present only when the stub has a digest slot; without one no SHA-256 is computed.
    if (payloadDigest_)
        payloadDigest_->Update(data, size);
}

// The digest of the container and the record behind it, written into the stub's slot: the
// image that is signed later then names the one payload that it may install.
bool CInstallerBuilder::WriteDigest(std::ofstream& out, const std::vector<unsigned char>& record) {
    // PutContainerBytes has already fed in the whole container, so only the record is missing.
    // This relies on payloadDigest_ being set, hence the caller's test of digestSlot_.
    payloadDigest_->Update(record.data(), record.size());
    CSha256::Digest digest;
    if (!payloadDigest_->Finish(digest))
        return Fail(kOutputFailed, "the payload's SHA-256 cannot be computed");
    unsigned char slot[CPayloadDigestSlot::kSize];
    CPayloadDigestSlot::Fill(slot, digest);
    // The installer begins with the stub, so an offset in the stub is also the offset in the file.
    // Writing here overwrites the slot's bytes and leaves the length unchanged.
    out.seekp(static_cast<std::streamoff>(digestSlot_));
    out.write(reinterpret_cast<const char*>(slot), sizeof slot);
    out.seekp(0, std::ios::end);
    summary_.bound = true;
    return true;
}

void CInstallerBuilder::EncodeBatch(CParallelEncoder& encoder, const unsigned char* data,
                                    std::size_t size, std::vector<unsigned char>& blocks) {
    encoder.Encode(data, size, blocks);
}

// Returns false so that a failing step can record its error and leave in one statement. A later
// call replaces the earlier code and text.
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
    // The rest of the build takes 0 to mean that the stub has no slot, and then skips the digest.
    digestSlot_ = FindDigestSlot(stub);
    return true;
}

// Gathers the problems of all sources instead of stopping at the first, so one run shows
// everything to be corrected. On the way it sets each source's name and size, which the archive is
// later built from.
bool CInstallerBuilder::CheckSources() {
    warnings_.clear();
    std::vector<std::string> problems;
    for (Source& source : sources_) {
        const std::string who = Quoted(source.diskPath) + ": ";
        std::string name;
        std::string problem;
        // Stops at the first bad component, so a source yields at most one problem about its name.
        for (std::size_t i = 0; i < source.components.size() && problem.empty(); ++i) {
            std::string component;
            if (!ToShiftJisName(source.components[i], component)) {
                problem = "its name " + Quoted(source.components[i]) +
                          " cannot be written in Shift-JIS (code page 932)";
                break;
            }
            problem = CheckNameComponent(component, i == 0);
            // The components "a" and "b.txt" become the entry name a\b.txt, in Shift-JIS.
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
        // status follows symbolic links, so a link to a regular file is accepted and stands for
        // that file.
        const fs::file_status status = fs::status(source.diskPath, error);
        if (error || !fs::is_regular_file(status)) {
            problems.push_back(who + (error ? "cannot be read: " + error.message()
                                            : std::string("not a regular file")));
            continue;
        }
        // This size goes into the archive's size record; CArchiveStream fails if the file has
        // another length when it is read.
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
        // Sorting must come before the maps below, which hold pointers to the elements of
        // sources_. Ordering by name also makes the archive's order independent of how the folders
        // were listed, and sources with equal names keep the order in which they were given.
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
            // emplace keeps the first source with a folded name, so a later one is reported
            // against it.
            auto inserted = files.emplace(folded, &source);
            if (!inserted.second)
                problems.push_back(Quoted(source.diskPath) + ": it would be the same file as " +
                                   Quoted(inserted.first->second->diskPath) + " on Windows");
            // Records each folder that the name passes through: a\b\c.txt gives "a" and "a\b". The
            // file name itself is not recorded.
            for (std::size_t at = 0; at < folded.size(); ++at) {
                // Skips the trail byte together with its lead byte, since a trail byte of 5C is no
                // separator.
                if (IsLeadByte(static_cast<unsigned char>(folded[at]))) {
                    ++at;
                    continue;
                }
                if (folded[at] == '\\')
                    folders.emplace(folded.substr(0, at), &source);
            }
        }
        for (const auto& folder : folders) {
            // The files "data" and "data\x.txt" collide here: the folder "data" is found among the
            // file names.
            auto file = files.find(folder.first);
            if (file != files.end())
                problems.push_back(Quoted(file->second->diskPath) + ": it would stand where " +
                                   Quoted(folder.second->diskPath) + " needs a folder");
        }
    }
    if (problems.empty()) {
        // Runs only when there are no problems, so the warnings describe a list that can be built.
        CheckShortcutTargets();
        return true;
    }
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : "\n") + problem;
    return Fail(kBadEntries, text);
}

// Windows finds a program whatever the case of its name, so Quendo.EXE serves as well.
void CInstallerBuilder::CheckShortcutTargets() {
    // Build reports an empty list as an error of its own, so warnings about missing programs would
    // add nothing.
    if (sources_.empty())
        return;
    for (const ShortcutTarget& target : kShortcutTargets) {
        const std::string wanted = FoldNameCase(target.file);
        const bool present =
            std::any_of(sources_.begin(), sources_.end(), [&wanted](const Source& source) {
                // Compares the whole entry name, so a Quendo.exe inside a subfolder does not
                // count.
                return FoldNameCase(source.name) == wanted;
            });
        if (!present)
            warnings_.push_back(std::string("no ") + target.file + " at the top of the files: " +
                                target.pointers + " will point at <installation folder>\\" +
                                target.file + ", which will not be there");
    }
}

// The written file is decoded the way the installer decodes it, from its start, and what comes
// out must be the archive: as long, with the same digest.
bool CInstallerBuilder::SelfCheck(const fs::path& path, std::uint64_t archiveSize,
                                  std::uint64_t archiveDigest) {
    std::ifstream in(path, std::ios::binary);
    // The container ends in front of the integrity record, which the plain decoder would take
    // for a block.
    const std::uint64_t total = summary_.stubBytes + kSeparatorSize + containerBytes_;
    Report("checking", 0, total);
    FileSource source(in, total,
                      [this, total](std::uint64_t done) { Report("checking", done, total); });
    DigestSink sink;
    const PayloadStatus status = DecodePayload(source, sink);
    // FileSource reports only when it crosses a step, so the end is reported here, whatever the
    // outcome.
    Report("checking", total, total);
    // An unopened file, a decoding error, a wrong length and a wrong digest all lead to the same
    // failure, upon which Build removes the temporary file.
    if (!in.is_open() || status != PayloadStatus::Decoded || sink.Size() != archiveSize ||
        sink.Digest() != archiveDigest)
        return Fail(kSelfCheckFailed, "the finished installer does not decode back to its archive; "
                                      "nothing was written");
    return true;
}

void CInstallerBuilder::Report(const char* step, std::uint64_t done, std::uint64_t total) {
    // Progress is optional; without a receiver the steps run silently.
    if (progress_ != nullptr)
        progress_->OnProgress(step, done, total);
}
