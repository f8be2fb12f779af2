// Builds a finished installer: the installer program (the stub), then the separator, the "MCF"
// container header and the encoded blocks of an "MCA" archive of the given files, and the
// integrity record. When the stub has a payload digest slot (CPayloadDigestSlot), the builder
// writes the payload's SHA-256 into it, binding the payload to the image that is signed later.
//
// The builder refuses every problem it can see before it writes anything: bad stubs, file names
// that Windows would not create unchanged, too many or too large files. It streams: the files
// are read, encoded (on every processor) and written a batch at a time, so its memory does not
// grow with the payload. It writes a temporary file beside the output, decodes that file as the
// installer will and compares the result with the archive, and only then renames it to the
// output, so a failed run leaves nothing behind. The same inputs always give the same bytes,
// whatever the number of threads: entries are sorted by their Shift-JIS names and blocks are
// encoded independently.
#pragma once

#include "payload/CPayloadChecksum.h"
#include "payload/CSha256.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// Told how far a long step has come: "encoding" (reading, encoding and writing, counted in bytes
// of the archive) and "checking" (decoding the written file, in bytes of the file). The builder
// calls it with done = 0 when a step starts, then as it goes (after each batch encoded, each MiB
// checked) and when the step ends (done = total).
class CBuildProgress {
public:
    virtual ~CBuildProgress() = default;
    virtual void OnProgress(const char* step, std::uint64_t done, std::uint64_t total) = 0;
};

struct BuildSummary {
    std::size_t entries = 0;
    std::uint64_t stubBytes = 0;
    std::uint64_t contentBytes = 0; // the files' contents
    std::uint64_t archiveBytes = 0; // the "MCA" archive: contents, names and sizes
    std::uint64_t payloadBytes = 0; // separator, container header and blocks
    std::uint64_t installerBytes = 0;
    double encodeSeconds = 0; // wall time of reading, encoding and writing the payload
    unsigned threads = 0;     // encoding threads used
    bool bound = false;       // the payload's digest was written into the stub's image
};

class CArchiveStream;
class CParallelEncoder;

class CInstallerBuilder {
public:
    enum ErrorCode : std::uint16_t {
        kNoError = 0,
        kStubUnreadable = 1,  // the stub cannot be read
        kBadStub = 2,         // the stub cannot carry a payload
        kInputUnreadable = 3, // an input folder, list file or file cannot be read
        kBadEntries = 4,      // one or more files cannot be archived (all named in the text)
        kSelfCheckFailed = 5, // the output did not decode back to the archive
        kOutputFailed = 6,    // the output cannot be written
        kNothingToBuild = 7,  // no stub, or the output path is missing
        kNoEntries = 8,       // the folder or list gives no file: an installer of nothing
        kStrictWarnings = 9,  // with SetStrict, a warning (GetWarnings) refuses the build
    };

    CInstallerBuilder() = default;
    virtual ~CInstallerBuilder() = default;

    // The installer program that the payload is appended to; read and checked by Build.
    void SetStub(const std::filesystem::path& stub);
    // Every regular file below folder becomes an entry named by its path relative to folder.
    bool AddFolder(const std::filesystem::path& folder);
    // A UTF-8 text, one file per line, named relative to the list file's folder ('/' or '\'
    // between folders); that relative name is the entry's name. Empty lines and lines that
    // start with '#' are skipped.
    bool AddListFile(const std::filesystem::path& listFile);
    // Optional; not owned.
    void SetProgress(CBuildProgress* progress) { progress_ = progress; }
    // Encoding threads; 0 (the default) means one per processor. The output is the same.
    void SetThreads(unsigned threads) { threads_ = threads; }
    // Strict: Build refuses, before it writes anything, what it would otherwise only warn about.
    void SetStrict(bool strict) { strict_ = strict; }

    // Reads, checks, encodes and writes the installer to output.
    bool Build(const std::filesystem::path& output);
    // Checks the added files and makes their archive exactly as Build would, without a stub
    // or an output: what an installer built from them must decode to.
    bool BuildArchive(std::vector<unsigned char>& archive);

    std::uint16_t GetErrorCode() const { return errorCode_; }
    // What went wrong, naming the files concerned; one line per problem.
    const std::string& GetErrorText() const { return errorText_; }
    const BuildSummary& GetSummary() const { return summary_; }
    // After Build or BuildArchive: what makes an installer that installs but does not work as
    // meant, one line each: a program that the installer's shortcuts and its Apps & features
    // entry point at is not among the files' top-level entries.
    const std::vector<std::string>& GetWarnings() const { return warnings_; }

protected:
    // Encodes one batch of the archive into blocks. A seam for tests, which prove that a faulty
    // encoding is caught by the self-check.
    virtual void EncodeBatch(CParallelEncoder& encoder, const unsigned char* data, std::size_t size,
                             std::vector<unsigned char>& blocks);

private:
    struct Source {
        std::filesystem::path diskPath;
        std::vector<std::filesystem::path> components; // the entry's name, folder by folder
        std::string name;                              // Shift-JIS, after checking
        std::uint64_t size = 0;
    };

    bool Fail(std::uint16_t code, const std::string& text);
    bool CheckSources();
    void CheckShortcutTargets();
    bool ReadStub(std::vector<unsigned char>& stub);
    bool WriteInstaller(const std::filesystem::path& path, const std::vector<unsigned char>& stub,
                        CArchiveStream& archive, std::uint64_t& archiveDigest);
    void PutContainerBytes(std::ofstream& out, const unsigned char* data, std::size_t size);
    bool WriteDigest(std::ofstream& out, const std::vector<unsigned char>& record);
    bool SelfCheck(const std::filesystem::path& path, std::uint64_t archiveSize,
                   std::uint64_t archiveDigest);
    void Report(const char* step, std::uint64_t done, std::uint64_t total);

    std::filesystem::path stub_;
    std::vector<Source> sources_;
    std::string inputs_; // the folders and list files given, for the message about no entries
    CBuildProgress* progress_ = nullptr;
    unsigned threads_ = 0;
    bool strict_ = false;
    std::vector<std::string> warnings_;
    // What WriteInstaller has put behind the separator so far: the container's length and
    // checksum, for the integrity record that ends the installer, and the payload's digest for
    // the stub's image.
    std::uint64_t containerBytes_ = 0;
    CPayloadChecksum containerChecksum_;
    std::unique_ptr<CSha256> payloadDigest_;
    // Where the stub's payload digest slot lies in the file; 0 when the stub has none.
    std::uint64_t digestSlot_ = 0;
    BuildSummary summary_;
    std::uint16_t errorCode_ = kNoError;
    std::string errorText_;
};
