// Writes the starting corpus of every fuzzer: a few dozen inputs each, made with the project's
// own writers (the encoder, the archive writer, the integrity record, the digest slot), valid
// ones and a few damaged in the ways the parsers must tell apart, so that fuzzing starts from
// inputs that reach deep into each parser and mutates them into damaged ones.
// Usage: fuzz_seeds <corpus-folder>   (writes <corpus-folder>/<target> for each target)
#include "StubImage.h"
#include "params/CProfileText.h"
#include "payload/ArchiveFormat.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/CSha256.h"
#include "payload/PayloadCodec.h"
#include "tests/support/JapaneseRecord.h"
#include "tests/support/VersionResourceBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Text(std::size_t size) {
    static const char words[] = "Quendo setup copies files into the destination folder. ";
    Bytes text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text.push_back(static_cast<unsigned char>(words[i % (sizeof words - 1)]));
    return text;
}

Bytes Noise(std::size_t size) {
    Bytes noise(size);
    std::uint32_t state = 99;
    for (unsigned char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return noise;
}

Bytes Of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Read sizes for the fuzzers that split their input: whole reads, and short odd ones.
const Bytes kReadSizes[] = {{0, 0, 0, 0}, {1, 7, 255, 3}};

class CorpusWriter {
public:
    explicit CorpusWriter(std::string root) : root_(std::move(root)) { ::mkdir(root_.c_str(), 0755); }

    void Write(const std::string& target, const Bytes& prefix, const Bytes& body) {
        const std::string folder = root_ + "/" + target;
        ::mkdir(folder.c_str(), 0755);
        std::ofstream file(folder + "/seed-" + std::to_string(index_++),
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(prefix.data()),
                   static_cast<std::streamsize>(prefix.size()));
        file.write(reinterpret_cast<const char*>(body.data()),
                   static_cast<std::streamsize>(body.size()));
        ok_ = ok_ && static_cast<bool>(file);
    }
    // The body once behind each pattern of read sizes.
    void WriteSplit(const std::string& target, const Bytes& body) {
        for (const Bytes& sizes : kReadSizes)
            Write(target, sizes, body);
    }
    bool Ok() const { return ok_; }

private:
    std::string root_;
    int index_ = 0;
    bool ok_ = true;
};

// ---- The payload container ----

void WriteCodecSeeds(CorpusWriter& corpus) {
    struct Sample {
        Bytes content;
        std::uint16_t blockSize;
    };
    Bytes runs(5000, 0);
    runs.insert(runs.end(), 300, 'A');
    // Runs that start at odd offsets, which the encoder reaches through byte literals.
    Bytes oddRuns;
    for (std::size_t i = 0; oddRuns.size() < 9000; ++i) {
        const Bytes word = Text(1 + i % 6);
        oddRuns.insert(oddRuns.end(), word.begin(), word.end());
        oddRuns.insert(oddRuns.end(), 3 + i % 40, i % 3 == 0 ? ' ' : 0);
    }
    const Sample samples[] = {
        {Text(6000), 1024}, {Text(700), 4},     {Text(301), 3},      {Text(40), 1},
        {runs, 1024},       {Noise(300), 1024}, {Noise(5000), 4096}, {oddRuns, 4096},
        {oddRuns, 777},
    };
    // The worked example: blocks of 4 bytes mixing a pair run, a pair literal and a byte
    // literal.
    const Bytes example = {'M',  'C',  'F',  0,    2,    0,    4,    0,    0x01, 0x41, 0x42,
                           0x01, 0x00, 0xF1, 0x77, 0x78, 0x79, 0x7A, 0x00, 0xE0, 0x71};
    for (const Bytes& readSizes : kReadSizes) {
        corpus.Write("payload_decode", readSizes, example);
        for (const Sample& sample : samples) {
            corpus.Write("payload_decode", readSizes,
                         EncodeContainer(sample.content.data(), sample.content.size(),
                                         sample.blockSize));
            Bytes prefix = {static_cast<unsigned char>((sample.blockSize - 1) & 0xFF),
                            static_cast<unsigned char>((sample.blockSize - 1) >> 8)};
            prefix.insert(prefix.end(), readSizes.begin(), readSizes.end());
            corpus.Write("payload_roundtrip", prefix, sample.content);
        }
    }
}

// ---- The archive ----

Bytes Archive(const std::vector<ArchiveEntry>& entries) {
    Bytes archive;
    WriteArchive(entries, archive);
    return archive;
}

ArchiveEntry Entry(const std::string& name, const Bytes& data) {
    return ArchiveEntry{name, data};
}

// A small installation's archive: Shift-JIS names with folders, one whose trail byte is 0x5C
// (ソ is 83 5C), an empty file.
std::vector<ArchiveEntry> Installation() {
    return {Entry("Quendo.exe", Text(300)), Entry("Purgo.exe", Noise(200)),
            Entry("\x95\xB6\x8F\x91\\\x83\x77\x83\x8B\x83\x76.txt", Of("help")),
            Entry("\x83\x5C\x83\x74\x83\x67\\readme.txt", Of("soft")), Entry("empty.txt", {})};
}

void WriteArchiveSeeds(CorpusWriter& corpus) {
    const Bytes installation = Archive(Installation());
    std::vector<ArchiveEntry> many;
    for (int i = 0; i < 255; ++i)
        many.push_back(Entry("f" + std::to_string(i), Bytes(i % 3, 'x')));
    // Names that the name rule must refuse, and the ones next to them that it must not.
    const std::vector<ArchiveEntry> leaving = {
        Entry("..\\outside.txt", Of("a")), Entry("a\\..\\..\\b", Of("b")),
        Entry("d\\. .\\x", Of("c")),        Entry("d\\...\\x", Of("d")),
        Entry("d/../x", Of("e")),           Entry("..a\\a..\\.b", Of("f")),
        Entry("C:\\abs", Of("g")),          Entry("\\root", Of("h")),
    };
    Bytes withNul = Archive({Entry(std::string("cut\0here.txt", 12), Of("nul"))});
    Bytes trailing = installation;
    trailing.push_back(0);
    const Bytes bodies[] = {
        installation,
        Archive({}),
        Archive({Entry(std::string(300, 'n'), Text(10))}),
        Archive(many),
        Archive(leaving),
        withNul,
        Bytes(installation.begin(), installation.begin() + 30), // the index cut off
        Bytes(installation.end() - installation.size() / 4, installation.end()),
        Bytes(installation.begin(), installation.end() - 100), // a content cut off
        trailing,
    };
    for (const Bytes& body : bodies)
        corpus.WriteSplit("archive_index", body);
}

// ---- Installers ----

void Put(Bytes& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

constexpr std::size_t kPeAt = 0x80;
constexpr std::size_t kOptionalAt = kPeAt + 24;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kResourceDirectory = 2;

std::size_t DirectoryAt(bool plus, std::uint32_t index) {
    return kOptionalAt + (plus ? 112 : 96) + 8 * index;
}

// A small PE image with 512-byte file alignment: the headers, a code section and, with slot,
// a resource section holding the empty payload digest slot (RT_RCDATA, its id, language
// 0x411), found through data directory 2 as in the real stub.
Bytes MakeStub(bool plus, bool slot) {
    const std::size_t fileSize = slot ? 0x600 : 0x400;
    Bytes stub(fileSize, 0);
    for (std::size_t i = 0x200; i < 0x400; ++i)
        stub[i] = static_cast<unsigned char>(i * 7 + i / 251);
    stub[0] = 'M';
    stub[1] = 'Z';
    Put(stub, 0x3C, kPeAt, 4);
    stub[kPeAt] = 'P';
    stub[kPeAt + 1] = 'E';
    Put(stub, kPeAt + 4, plus ? 0x8664 : 0x14C, 2);
    Put(stub, kPeAt + 6, slot ? 2 : 1, 2);
    const std::size_t optionalSize = plus ? 240 : 224;
    Put(stub, kPeAt + 20, static_cast<std::uint32_t>(optionalSize), 2);
    Put(stub, kOptionalAt, plus ? 0x20B : 0x10B, 2);
    Put(stub, kOptionalAt + 32, 0x1000, 4); // section alignment
    Put(stub, kOptionalAt + 36, 0x200, 4);  // file alignment
    Put(stub, kOptionalAt + 60, 0x200, 4);  // size of headers
    Put(stub, kOptionalAt + (plus ? 108 : 92), 16, 4);
    const std::size_t sections = kOptionalAt + optionalSize;
    std::memcpy(&stub[sections], ".text", 5);
    Put(stub, sections + 8, 0x200, 4);
    Put(stub, sections + 12, 0x1000, 4);
    Put(stub, sections + 16, 0x200, 4);
    Put(stub, sections + 20, 0x200, 4);
    if (!slot)
        return stub;
    const std::size_t rsrc = sections + 40;
    const std::uint32_t rva = 0x2000;
    const std::size_t at = 0x400;
    std::memcpy(&stub[rsrc], ".rsrc", 5);
    Put(stub, rsrc + 8, 0x200, 4);
    Put(stub, rsrc + 12, rva, 4);
    Put(stub, rsrc + 16, 0x200, 4);
    Put(stub, rsrc + 20, static_cast<std::uint32_t>(at), 4);
    Put(stub, DirectoryAt(plus, kResourceDirectory), rva, 4);
    Put(stub, DirectoryAt(plus, kResourceDirectory) + 4, 0x88, 4);
    // Three directories of one numbered entry each (type, id, language), then the data entry.
    const std::uint32_t levels[][2] = {{CPayloadDigestSlot::kResourceType, 0x80000018},
                                       {CPayloadDigestSlot::kResourceId, 0x80000030},
                                       {0x411, 0x48}};
    for (std::size_t level = 0; level < 3; ++level) {
        Put(stub, at + level * 0x18 + 14, 1, 2);
        Put(stub, at + level * 0x18 + 16, levels[level][0], 4);
        Put(stub, at + level * 0x18 + 20, levels[level][1], 4);
    }
    Put(stub, at + 0x48, rva + 0x58, 4);
    Put(stub, at + 0x4C, CPayloadDigestSlot::kSize, 4);
    std::memcpy(&stub[at + 0x58], "QndPDig1", 8);
    return stub;
}

struct InstallerOptions {
    bool plus = true;
    bool slot = false;   // the stub carries a digest slot
    bool record = true;  // marked, with an integrity record
    bool bind = false;   // the slot filled with the payload's digest
    bool sign = false;   // a certificate table appended
    std::uint16_t blockSize = 1024;
};

// An installer as the builder lays it out: the stub (marked when it carries a record), the
// separator, the container, padding and the record, the digest in the slot; signed, a
// certificate table behind it all that the security directory names.
Bytes MakeInstaller(const InstallerOptions& options, const std::vector<ArchiveEntry>& entries) {
    Bytes file = MakeStub(options.plus, options.slot);
    if (options.record)
        CPayloadIntegrityRecord::MarkRequired(file);
    const Bytes archive = Archive(entries);
    const Bytes container = EncodeContainer(archive.data(), archive.size(), options.blockSize);
    file.resize(file.size() + kSeparatorSize);
    GetPayloadSeparator(file.data() + file.size() - kSeparatorSize);
    const std::size_t start = file.size();
    file.insert(file.end(), container.begin(), container.end());
    if (options.record) {
        CPayloadChecksum checksum;
        checksum.Update(container.data(), container.size());
        CPayloadIntegrityRecord::Append(file, container.size(), checksum.Finish());
    }
    if (options.bind) {
        CSha256 sha256;
        CSha256::Digest digest;
        sha256.Update(file.data() + start, file.size() - start);
        const std::uint64_t slot = FindDigestSlot(file);
        if (slot != 0 && sha256.Finish(digest))
            CPayloadDigestSlot::Fill(file.data() + slot, digest);
    }
    if (options.sign) {
        // WIN_CERTIFICATE: its length, revision 2, type PKCS#7, then the signature's bytes.
        const std::size_t table = file.size();
        Bytes certificate(8, 0);
        Put(certificate, 0, 64, 4);
        Put(certificate, 4, 0x0200, 2);
        Put(certificate, 6, 0x0002, 2);
        const Bytes signature = Noise(56);
        certificate.insert(certificate.end(), signature.begin(), signature.end());
        file.insert(file.end(), certificate.begin(), certificate.end());
        Put(file, DirectoryAt(options.plus, kSecurityDirectory), static_cast<std::uint32_t>(table), 4);
        Put(file, DirectoryAt(options.plus, kSecurityDirectory) + 4,
            static_cast<std::uint32_t>(certificate.size()), 4);
    }
    return file;
}

void WriteInstallerSeeds(CorpusWriter& corpus) {
    const std::vector<ArchiveEntry> files = Installation();
    const Bytes plain = MakeInstaller({true, false, false}, files);
    const Bytes recorded = MakeInstaller({}, files);
    const Bytes bound = MakeInstaller({true, true, true, true}, files);
    Bytes cut = recorded;
    cut.resize(cut.size() - 10);
    Bytes appended = recorded;
    appended.insert(appended.end(), 100, 'j');
    Bytes flipped = recorded;
    flipped[flipped.size() - 60] ^= 1;
    Bytes misfit = recorded;
    misfit[misfit.size() - 24 + 7] = 0x7F; // the recorded length far beyond the file
    // Container and record intact, but the image's digest is another payload's.
    Bytes exchanged = bound;
    exchanged[FindDigestSlot(exchanged) + CPayloadDigestSlot::kSize - 1] ^= 1;
    // A payload alone, with no image in front.
    Bytes bare(kSeparatorSize);
    GetPayloadSeparator(bare.data());
    const Bytes archive = Archive(files);
    const Bytes container = EncodeContainer(archive.data(), archive.size());
    bare.insert(bare.end(), container.begin(), container.end());
    const Bytes bodies[] = {
        plain,
        recorded,
        bound,
        MakeInstaller({false, false, true, false, true, 4096}, files),
        MakeInstaller({true, true, true, true, true, 64}, files),
        MakeInstaller({true, true, true, false}, files), // an empty slot
        MakeInstaller({false, true, true, true}, {}),    // an empty archive, PE32
        cut,
        appended,
        flipped,
        misfit,
        exchanged,
        bare,
    };
    for (const Bytes& body : bodies)
        corpus.WriteSplit("installer_layout", body);
}

// ---- Version resources ----

void WriteVersionSeeds(CorpusWriter& corpus) {
    using version_bytes::Binary;
    using version_bytes::Block;
    using version_bytes::Node;
    using version_bytes::Resource;
    using version_bytes::Text;
    const std::vector<Block> texts = {
        Text("CompanyName", u"Quendo Project"),   Text("FileDescription", u"Quendo"),
        Text("FileVersion", u"1.2.0.0"),          Text("OriginalFilename", u"Quendo.exe"),
        Text("ProductName", u"\u30AF\u30A8\u30F3\u30C9"), Text("ProductVersion", u"1.2.0.0"),
        Text("Comments", u""),
    };
    Block twoTables = Binary("VS_VERSION_INFO", std::string(52, '\0'));
    twoTables.children = {Node("StringFileInfo", {Node("040904b0", {Text("ProductName", u"A")}),
                                                  Node("041104b0", {Text("ProductName", u"B")})})};
    const std::string full = Resource(texts);
    const std::string resources[] = {
        full,
        Resource(texts, true),
        Resource({Text("ProductName", u"Q"), Binary("ProductVersion", std::string("1\0" "2\0" "3", 5))}),
        version_bytes::Bytes(twoTables),
        version_bytes::Bytes(Node("VS_VERSION_INFO", {Node("VarFileInfo", {Binary("Translation", "abcd")})}, 0)),
        version_bytes::Bytes(Node("VS_VERSION_INFO", {Node("StringFileInfo", {})})),
        full.substr(0, full.size() / 2),
    };
    for (const std::string& resource : resources)
        corpus.Write("version_strings", {}, Of(resource));
}

// ---- The builder's names ----

void WriteNameSeeds(CorpusWriter& corpus) {
    // UTF-8 relative paths as a Linux folder holds them.
    const char* const names[] = {
        "Quendo.exe",
        "\xE6\x96\x87\xE6\x9B\xB8/\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97.txt", // 文書/ヘルプ.txt
        "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/readme.txt",                     // ソフト/readme.txt
        "\xEF\xBC\xA1\xCE\xA9\xD0\x96.txt",                                    // ＡΩЖ.txt
        "\xEF\xBD\xB1\xEF\xBD\xB2.txt",                                        // ｱｲ.txt
        "\xE3\x80\x9C.txt",                                                    // 〜 (WAVE DASH)
        "\xEF\xBD\x9E.txt",                                                    // ～ (FULLWIDTH TILDE)
        "\xC3\xA4.txt",                                                        // ä
        "\xEE\x80\x80.txt",                                                    // a private-use character
        "CON.txt",
        "com1",
        "a/../b",
        "name. ",
        "x:y",
        "C:",
        "back\\slash",
        "tab\there",
        "\xFF\xFE",
    };
    for (const char* name : names)
        corpus.Write("builder_names", {}, Of(name));
}

// ---- The uninstall record and the uninstall list ----

// The record's list of items as CParamFile writes it, over the file that was there before.
std::string Record(const std::string& before, const std::vector<std::string>& items,
                   const std::string& count) {
    CProfileText text(before);
    text.Set("Installed", "FileOrFolderCount", count);
    for (std::size_t i = 0; i < items.size(); ++i) {
        char index[8];
        std::snprintf(index, sizeof index, "%03u", static_cast<unsigned>(i));
        text.Set("Installed", std::string("FileOrFolder") + index, '"' + items[i] + '"');
    }
    return text.Bytes();
}

void WriteRecordSeeds(CorpusWriter& corpus) {
    const std::vector<std::string> items = {japanese_record::kItems[0],
                                            japanese_record::kItems[1]};
    const std::string other = "[Setup]\r\nLanguage=ja\r\n\r\n; a comment\r\n[installed]\r\n"
                              "FileOrFolderCount = 9\r\n";
    const std::string records[] = {
        japanese_record::kBytes,
        Record("", {"C:\\Program Files\\Quendo"}, "1"),
        Record("", items, "2"),
        Record(other, items, "2"),
        Record("\xEF\xBB\xBF", items, "2"),
        Record("", items, "3"),     // an element missing
        Record("", items, "0002"),  // a count with leading zeros
        Record("", items, "x"),
        Record("", {"", " blank "}, "2"),
        "[Installed]\nFileOrFolderCount=1\nFileOrFolder000=C:\\NoQuotes\n",
        "[Installed\r\nFileOrFolderCount=1\r\nFileOrFolder000=\"C:\\Q\"\r\n",
    };
    for (const std::string& record : records)
        corpus.Write("uninstall_record", {}, Of(record));
}

void WriteListSeeds(CorpusWriter& corpus) {
    const std::string first = "Quendo uninstall list 1\r\n";
    const std::string entries = "D C:\\Program Files\\Quendo\r\n"
                                "F C:\\Program Files\\Quendo\\Quendo.exe\r\n"
                                "D C:\\Program Files\\Quendo\\\x83\x5C\x83t\x83g\r\n"
                                "F C:\\Program Files\\Quendo\\\x83\x5C\x83t\x83g\\\x95\x5C.txt\r\n";
    const std::string lists[] = {
        first + entries + "R HKLM Quendo\r\nEnd 5\r\n",
        first + entries + "R HKCU Quendo Setup\r\nEnd 5\r\n",
        first + "R HKCU Quendo\r\n" + entries + "End 5\r\n",
        first + entries + "End 4\r\n",
        first + "End 0\r\n",
        first + entries + "R HKLM Quendo\r\nEnd 4\r\n",          // a count that is wrong
        first + entries + "R HKCR Quendo\r\nEnd 5\r\n",          // a root it may not name
        first + entries + "R HKLM Quendo\r\nR HKCU Q\r\nEnd 6\r\n", // two entries
        first + entries + "X C:\\Q\r\nEnd 5\r\n",
        first + entries,                                           // cut off
        first + "D C:\\Q\nEnd 1\r\n",
        first + entries + "R HKCU Quendo\r\nK HKCU\r\nEnd 6\r\n",   // the Uninstall key made
        first + "R HKCU Quendo\r\n" + entries + "K HKCU\r\nEnd 6\r\n",
        first + entries + "K HKCU\r\nR HKCU Quendo\r\nEnd 6\r\n",   // before its entry
        first + entries + "R HKCU Quendo\r\nK HKLM\r\nEnd 6\r\n",   // another root
    };
    for (const std::string& list : lists)
        corpus.Write("uninstall_list", {}, Of(list));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
        return 2;
    }
    CorpusWriter corpus(argv[1]);
    WriteCodecSeeds(corpus);
    WriteArchiveSeeds(corpus);
    WriteInstallerSeeds(corpus);
    WriteVersionSeeds(corpus);
    WriteNameSeeds(corpus);
    WriteRecordSeeds(corpus);
    WriteListSeeds(corpus);
    if (!corpus.Ok())
        std::fprintf(stderr, "error: cannot write the seeds into %s\n", argv[1]);
    return corpus.Ok() ? 0 : 1;
}
