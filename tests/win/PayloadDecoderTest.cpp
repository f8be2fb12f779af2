// The payload decoder on real files under Wine: the separator behind an executable image, the
// open and create modes, and every error code.
#include "fileops/CPayloadDecoder.h"
#include "InstallEngineTestKit.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/PayloadCodec.h"
#include "support/TempFolder.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine_test::ImageLike;

constexpr std::size_t kImageEnd = 0x50000;

std::string Separator() {
    unsigned char bytes[kSeparatorSize];
    CPayloadDecoder::GetSeparator(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Text with repeats and a little noise, so the blocks mix pair runs and literals.
std::string SampleContent(std::size_t size) {
    std::string text;
    std::uint32_t state = 7;
    while (text.size() < size) {
        state = state * 1664525u + 1013904223u;
        text += "Quendo ";
        text.append((state >> 28) + 1, static_cast<char>('a' + (state >> 20) % 26));
        text += (state & 0x100) ? "\r\n" : "  ";
    }
    text.resize(size);
    return text;
}

std::string Container(const std::string& content, std::uint16_t blockSize = kDefaultBlockSize) {
    const std::vector<unsigned char> encoded = EncodeContainer(
        reinterpret_cast<const unsigned char*>(content.data()), content.size(), blockSize);
    return std::string(encoded.begin(), encoded.end());
}

// An installer file: an image of imageSize bytes, the separator and the container.
std::string Installer(const std::string& content, std::size_t imageSize = kImageEnd,
                      std::uint16_t blockSize = kDefaultBlockSize) {
    return ImageLike(imageSize) + Separator() + Container(content, blockSize);
}

class PayloadDecoderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ / name;
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    std::string Read(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }

    TempFolder folder_;
    CPayloadDecoder decoder_;
};

TEST_F(PayloadDecoderTest, DecodesPayloadBehindImageOf0x50000Bytes) {
    // The separator at the end of a 0x50000-byte image is found and the container behind it
    // decodes to the original content.
    const std::string content = SampleContent(200000);
    const std::string source = Write("setup.exe", Installer(content));
    const std::string output = folder_ / "out.tmp";
    ASSERT_TRUE(decoder_.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(Read(output), content);
    EXPECT_EQ(decoder_.GetErrorCode(), 0);
}

struct SeparatorPlace {
    const char* name;
    std::size_t imageSize;
    bool found;
};

class SeparatorPlaceTest : public PayloadDecoderTest,
                           public testing::WithParamInterface<SeparatorPlace> {};

TEST_P(SeparatorPlaceTest, FoundOnlyInsideOne4096ByteRead) {
    // The file is read 4096 bytes at a time and each read is searched on its own: a separator
    // across a read boundary is missed, which is no error but leaves the output empty.
    const SeparatorPlace& place = GetParam();
    const std::string content = SampleContent(5000);
    const std::string source = Write("setup.exe", Installer(content, place.imageSize));
    const std::string output = folder_ / "out.tmp";
    ASSERT_TRUE(decoder_.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(Read(output), place.found ? content : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Places, SeparatorPlaceTest,
    testing::Values(SeparatorPlace{"AtBoundary", kImageEnd, true},
                    SeparatorPlace{"EndsAtBoundary", kImageEnd - kSeparatorSize, true},
                    SeparatorPlace{"Straddling", kImageEnd - 8, false},
                    SeparatorPlace{"StraddlingByOne", kImageEnd - kSeparatorSize + 1, false},
                    SeparatorPlace{"AtFileStart", 0, true}),
    [](const testing::TestParamInfo<SeparatorPlace>& info) { return info.param.name; });

TEST_F(PayloadDecoderTest, HeaderOfAnotherFormatLeavesEmptyOutput) {
    // A wrong magic or version is not this installer's payload: true, and the output (which
    // held older content) is replaced by an empty file.
    for (const char* header : {"MCG\0\x02\0\x04\0", "MCF\0\x01\0\x04\0", "MCF\0\x03\0\x04\0"}) {
        const std::string source =
            Write("setup.exe", ImageLike(0x1000) + Separator() + std::string(header, 8) +
                                   std::string("\x00\xE0q", 3));
        const std::string output = Write("out.tmp", "older content");
        EXPECT_TRUE(decoder_.Decode(source.c_str(), output.c_str())) << header;
        EXPECT_EQ(Read(output), "") << header;
    }
}

TEST_F(PayloadDecoderTest, FileEndingRightAfterTheSeparatorLeavesEmptyOutput) {
    // Nothing behind the separator is an empty payload, not a damaged one: true, code 0, and
    // the output (which held older content) is replaced by an empty file.
    const std::string source = Write("setup.exe", ImageLike(0x1000) + Separator());
    const std::string output = Write("out.tmp", "older content");
    CPayloadDecoder decoder;
    EXPECT_TRUE(decoder.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(decoder.GetErrorCode(), 0u);
    EXPECT_EQ(Read(output), "");
}

TEST_F(PayloadDecoderTest, FileWithoutSeparatorLeavesEmptyOutput) {
    // The test program's own executable holds no separator (it is put together at run time),
    // and it can be read while it runs.
    char self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    const std::string output = folder_ / "out.tmp";
    ASSERT_TRUE(decoder_.Decode(self, output.c_str()));
    EXPECT_TRUE(FileExists(output));
    EXPECT_EQ(Read(output), "");
}

TEST_F(PayloadDecoderTest, ExistingOutputIsReplaced) {
    // CREATE_ALWAYS truncates: a longer older file leaves no tail behind the new content.
    const std::string content = SampleContent(3000);
    const std::string source = Write("setup.exe", Installer(content, 0x2000));
    const std::string output = Write("out.tmp", std::string(100000, 'x'));
    ASSERT_TRUE(decoder_.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(Read(output), content);
}

TEST_F(PayloadDecoderTest, InvalidPathsGiveCode1AndTouchNothing) {
    // A path of 260 bytes or more, or none, fails before any file is opened or created.
    const std::string source = Write("setup.exe", Installer("abc", 0x1000));
    const std::string output = folder_ / "out.tmp";
    const std::string longPath = folder_.Path() + "\\" + std::string(260, 'a');
    const struct {
        const char* source;
        const char* output;
    } cases[] = {
        {longPath.c_str(), output.c_str()},
        {source.c_str(), longPath.c_str()},
        {nullptr, output.c_str()},
        {source.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        CPayloadDecoder decoder;
        EXPECT_FALSE(decoder.Decode(c.source, c.output));
        EXPECT_EQ(decoder.GetErrorCode(), CPayloadDecoder::kErrorInvalidPath);
        EXPECT_FALSE(FileExists(output));
    }
}

TEST_F(PayloadDecoderTest, PathOf259BytesIsAccepted) {
    // 259 bytes plus the terminator fill the MAX_PATH buffer exactly; the path then fails only
    // because the file is missing, with code 2.
    std::string path = folder_.Path() + "\\";
    path.append(259 - path.size(), 'b');
    const std::string output = folder_ / "out.tmp";
    EXPECT_FALSE(decoder_.Decode(path.c_str(), output.c_str()));
    EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorOpenSource);
}

TEST_F(PayloadDecoderTest, MissingSourceGivesCode2AndNoOutput) {
    // The source is opened before the output is created.
    const std::string output = folder_ / "out.tmp";
    EXPECT_FALSE(decoder_.Decode((folder_ / "missing.exe").c_str(), output.c_str()));
    EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorOpenSource);
    EXPECT_FALSE(FileExists(output));
}

TEST_F(PayloadDecoderTest, SourceOpenForWritingElsewhereGivesCode2) {
    // The source is opened sharing reads only, so a file that another handle holds open for
    // writing cannot be opened; a handle that only reads does not stand in the way.
    const std::string content = SampleContent(100);
    const std::string source = Write("setup.exe", Installer(content, 0x1000));
    const std::string output = folder_ / "out.tmp";
    {
        UniqueFile writer(::CreateFileA(source.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(writer);
        EXPECT_FALSE(decoder_.Decode(source.c_str(), output.c_str()));
        EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorOpenSource);
    }
    UniqueFile reader(::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(decoder_.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(Read(output), content);
}

TEST_F(PayloadDecoderTest, OutputThatCannotBeCreatedGivesCode3) {
    // A missing folder, or an output that another handle holds open (the output is created
    // without sharing), fails with code 3.
    const std::string source = Write("setup.exe", Installer("abc", 0x1000));
    EXPECT_FALSE(decoder_.Decode(source.c_str(), (folder_ / "missing\\out.tmp").c_str()));
    EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorCreateOutput);

    const std::string output = Write("busy.tmp", "held");
    UniqueFile holder(::CreateFileA(output.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    CPayloadDecoder decoder;
    EXPECT_FALSE(decoder.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(decoder.GetErrorCode(), CPayloadDecoder::kErrorCreateOutput);
}

TEST_F(PayloadDecoderTest, DamagedContainerGivesCode4) {
    // A pair run naming an entry the block's table does not have, a block size of 0 and a
    // file cut inside a literal all fail with code 4.
    const std::string header4 = std::string("MCF\0\x02\0\x04\0", 8);
    const std::string cases[] = {
        header4 + std::string("\x01\x41\x42\x10", 4), // entry 1 of a one-entry table
        std::string("MCF\0\x02\0\0\0", 8) + std::string("\x00\xE0q", 3), // block size 0
        header4 + std::string("\x00\xF1wx", 4), // pair literal of 4 bytes, 2 present
    };
    for (const std::string& container : cases) {
        const std::string source = Write("setup.exe", ImageLike(0x1000) + Separator() + container);
        CPayloadDecoder decoder;
        EXPECT_FALSE(decoder.Decode(source.c_str(), (folder_ / "out.tmp").c_str()));
        EXPECT_EQ(decoder.GetErrorCode(), CPayloadDecoder::kErrorDamagedPayload);
    }
}

TEST_F(PayloadDecoderTest, SuccessKeepsAnEarlierErrorCode) {
    // A success does not clear the code of an earlier failure.
    const std::string content = SampleContent(10);
    const std::string source = Write("setup.exe", Installer(content, 0x1000));
    EXPECT_FALSE(decoder_.Decode((folder_ / "missing.exe").c_str(), (folder_ / "a").c_str()));
    ASSERT_TRUE(decoder_.Decode(source.c_str(), (folder_ / "out.tmp").c_str()));
    EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorOpenSource);
}

struct RoundTrip {
    std::size_t size;
    std::uint16_t blockSize;
};

class FileRoundTripTest : public PayloadDecoderTest,
                          public testing::WithParamInterface<RoundTrip> {};

TEST_P(FileRoundTripTest, DecodesWhatWasEncoded) {
    // Content encoded into an installer file comes back unchanged through real file reads and
    // writes, whatever the block size and however the size falls on the 4096-byte reads.
    const RoundTrip& trip = GetParam();
    const std::string content = SampleContent(trip.size);
    const std::string source = Write("setup.exe", Installer(content, 0x3000, trip.blockSize));
    const std::string output = folder_ / "out.tmp";
    ASSERT_TRUE(decoder_.Decode(source.c_str(), output.c_str()));
    EXPECT_EQ(Read(output), content);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileRoundTripTest,
                         testing::Values(RoundTrip{0, 1024}, RoundTrip{1, 1024},
                                         RoundTrip{4096, 1024}, RoundTrip{4097, 1024},
                                         RoundTrip{1 << 20, 1024}, RoundTrip{70001, 4096},
                                         RoundTrip{9999, 3}, RoundTrip{5000, 1}));

// A signed installer: the image carries PE headers whose security directory names the
// certificate table that signing appended behind the payload.
std::string SignedInstaller(const std::string& content, bool plus, std::int64_t sizeSkew) {
    std::string file = Installer(content, 0x1000);
    // A WIN_CERTIFICATE begins with its length; 0x5A8 read as a pair count breaks the stream,
    // so a decoder that read on into the table would fail.
    std::string table("\xA8\x05\x00\x00\x00\x02\x02\x00", 8);
    table += std::string(0x5A0, '\x30');
    const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
    file += table;
    auto put32 = [&file](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<char>(value >> (8 * i));
    };
    constexpr std::size_t pe = 0x80;
    put32(0x3C, pe);
    file.replace(pe, 4, std::string("PE\0\0", 4));
    file[pe + 20] = static_cast<char>(plus ? 240 : 224);
    file[pe + 21] = 0;
    file[pe + 24] = 0x0B;
    file[pe + 25] = static_cast<char>(plus ? 0x02 : 0x01);
    const std::size_t count = pe + 24 + (plus ? 108 : 92);
    put32(count, 16);
    put32(count + 4 + 32, offset);
    put32(count + 4 + 36, static_cast<std::uint32_t>(table.size() + sizeSkew));
    return file;
}

struct SignedCase {
    const char* name;
    bool plus;
    std::int64_t sizeSkew; // added to the directory's size
    bool decoded;
};

class SignedInstallerTest : public PayloadDecoderTest,
                            public testing::WithParamInterface<SignedCase> {};

TEST_P(SignedInstallerTest, PayloadEndsWhereTheCertificateTableBegins) {
    // With a table that ends at the file's end, decoding stops at its offset; with values that
    // do not fit the file the table is read as payload, which it is not, and decoding fails.
    const SignedCase& c = GetParam();
    // Whole blocks: a decoder that read on into the table would take its first byte for the
    // next block's pair count.
    const std::string content = SampleContent(17 * kDefaultBlockSize);
    const std::string source = Write("setup.exe", SignedInstaller(content, c.plus, c.sizeSkew));
    const std::string output = folder_ / "out.tmp";
    EXPECT_EQ(decoder_.Decode(source.c_str(), output.c_str()), c.decoded);
    if (c.decoded)
        EXPECT_EQ(Read(output), content);
    else
        EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorDamagedPayload);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SignedInstallerTest,
    testing::Values(SignedCase{"Pe32", false, 0, true}, SignedCase{"Pe32Plus", true, 0, true},
                    SignedCase{"TableShortOfFileEnd", false, -8, false},
                    SignedCase{"TableBeyondFileEnd", true, 8, false}),
    [](const testing::TestParamInfo<SignedCase>& info) { return info.param.name; });

// An installer as the builder writes it: the container followed by its integrity record.
std::string RecordedInstaller(const std::string& content) {
    const std::string container = Container(content);
    std::vector<unsigned char> file;
    const std::string front = ImageLike(0x1000) + Separator() + container;
    file.assign(front.begin(), front.end());
    CPayloadChecksum checksum;
    checksum.Update(reinterpret_cast<const unsigned char*>(container.data()), container.size());
    CPayloadIntegrityRecord::Append(file, container.size(), checksum.Finish());
    CPayloadIntegrityRecord::MarkRequired(file);
    return std::string(file.begin(), file.end());
}

struct RecordCase {
    const char* name;
    void (*damage)(std::string& file);
    bool decoded;
};

class IntegrityRecordTest : public PayloadDecoderTest,
                            public testing::WithParamInterface<RecordCase> {};

TEST_P(IntegrityRecordTest, RecordMustMatchTheContainer) {
    // A record that ends the file is checked against the container as it is decoded: any
    // mismatch of length or checksum gives code 5 and an empty output; a file whose end is no
    // record is decoded as before, and the record's bytes then break the stream.
    const RecordCase& c = GetParam();
    const std::string content = SampleContent(30000);
    std::string file = RecordedInstaller(content);
    c.damage(file);
    const std::string source = Write("setup.exe", file);
    const std::string output = Write("out.tmp", "older content");
    EXPECT_EQ(decoder_.Decode(source.c_str(), output.c_str()), c.decoded);
    if (c.decoded) {
        EXPECT_EQ(Read(output), content);
    } else {
        EXPECT_EQ(Read(output), "");
        EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorIntegrity);
    }
}

// Offsets from the end of the file: the record's 32 bytes (magic, length, checksum, padding
// count), and the container before them.
constexpr std::size_t kRecord = CPayloadIntegrityRecord::kSize;
constexpr std::size_t kLengthBack = kRecord - 8;
constexpr std::size_t kChecksumBack = kRecord - 16;
constexpr std::size_t kPaddingBack = kRecord - 24;

void FlipFromEnd(std::string& file, std::size_t back) {
    file[file.size() - back] = static_cast<char>(file[file.size() - back] ^ 0x01);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, IntegrityRecordTest,
    testing::Values(
        RecordCase{"Intact", [](std::string&) {}, true},
        RecordCase{"ContainerByteFlipped", [](std::string& f) { FlipFromEnd(f, 5000); }, false},
        RecordCase{"HeaderByteFlipped",
                   [](std::string& f) { f[0x1000 + kSeparatorSize + 6] ^= 0x01; }, false},
        RecordCase{"LengthOneLonger", [](std::string& f) { FlipFromEnd(f, kLengthBack); }, false},
        RecordCase{"LengthBeyondFile",
                   [](std::string& f) { f[f.size() - kLengthBack + 6] = '\x7F'; }, false},
        RecordCase{"ChecksumChanged", [](std::string& f) { FlipFromEnd(f, kChecksumBack); }, false},
        RecordCase{"ChecksumHighByteChanged",
                   [](std::string& f) { FlipFromEnd(f, kChecksumBack - 7); }, false},
        RecordCase{"PaddingCountTooLarge", [](std::string& f) { f[f.size() - kPaddingBack] = 8; },
                   false}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST_F(PayloadDecoderTest, MarkedInstallerWithoutRecordAtItsEndIsRefused) {
    // An installer marked as carrying a record, cut short or with junk appended, has no record
    // at its end any more: code 5 and nothing decoded. Unmarked, the same cut file is read as
    // one without a record.
    const std::string content = SampleContent(30000);
    const std::string whole = RecordedInstaller(content);
    for (std::size_t cut : {1u, 1000u}) {
        const std::string source = Write("setup.exe", whole.substr(0, whole.size() - cut));
        const std::string output = folder_ / "out.tmp";
        EXPECT_FALSE(decoder_.Decode(source.c_str(), output.c_str())) << cut;
        EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorIntegrity) << cut;
        EXPECT_EQ(Read(output), "") << cut;
    }
    const std::string junk = Write("setup.exe", whole + std::string(4096, 'j'));
    const std::string output = folder_ / "out.tmp";
    EXPECT_FALSE(decoder_.Decode(junk.c_str(), output.c_str()));
    EXPECT_EQ(decoder_.GetErrorCode(), CPayloadDecoder::kErrorIntegrity);

    std::string unmarked = whole.substr(0, whole.size() - 1000);
    unmarked.replace(CPayloadIntegrityRecord::kMarkOffset, CPayloadIntegrityRecord::kMarkSize,
                     CPayloadIntegrityRecord::kMarkSize, 'x');
    const std::string plain = Write("plain.exe", unmarked);
    CPayloadDecoder decoder;
    decoder.Decode(plain.c_str(), output.c_str());
    EXPECT_NE(decoder.GetErrorCode(), CPayloadDecoder::kErrorIntegrity);
}

} // namespace
