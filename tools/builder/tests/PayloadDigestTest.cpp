// The payload's SHA-256 bound to the stub's image: the platform's hash itself, the builder
// writing it into the stub's slot, and --verify telling the image's own payload from one that
// was exchanged behind it.
#include "BuilderTestSupport.h"
#include "CInstallerBuilder.h"
#include "CInstallerVerifier.h"
#include "StubImage.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CSha256.h"
#include "payload/PeResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using builder_test::MakeFakeStub;
using builder_test::Put;
using builder_test::ReadBytes;
using builder_test::ScratchFolder;
using builder_test::WriteBytes;

std::string Hex(const CSha256::Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

TEST(Sha256, KnownDigestsInAnyPieces) {
    // The FIPS 180-2 examples, the long one fed in pieces of odd sizes.
    struct Case {
        std::string text;
        std::size_t piece;
        const char* digest;
    };
    const Case cases[] = {
        {"", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), 4093,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        CSha256 sha256;
        ASSERT_TRUE(sha256.IsReady());
        for (std::size_t at = 0; at < c.text.size(); at += c.piece)
            sha256.Update(reinterpret_cast<const unsigned char*>(c.text.data()) + at,
                          std::min(c.piece, c.text.size() - at));
        CSha256::Digest digest;
        ASSERT_TRUE(sha256.Finish(digest));
        EXPECT_EQ(Hex(digest), c.digest) << c.text.substr(0, 10);
        EXPECT_FALSE(sha256.Finish(digest)) << "a digest is finished once";
    }
}

// Where the fake stub's resource section and its slot lie.
constexpr std::size_t kResources = 12288;
constexpr std::uint32_t kResourcesRva = 0x3000;
constexpr std::size_t kSlotAt = kResources + 0x58;

// The fake stub with a third section, .rsrc, that holds one resource: the empty payload digest
// slot (RT_RCDATA, its id, language 0x411), found through data directory 2 as in a real image.
std::vector<unsigned char> MakeStubWithSlot() {
    std::vector<unsigned char> stub = MakeFakeStub(16384, 16384);
    const std::size_t pe = 0x80;
    const std::size_t optional = pe + 24;
    const std::size_t sections = optional + 240;
    Put(stub, pe + 6, 3, 2);
    Put(stub, optional + 108, 16, 4);                    // NumberOfRvaAndSizes
    Put(stub, optional + 112 + 2 * 8, kResourcesRva, 4); // resource directory
    Put(stub, optional + 112 + 2 * 8 + 4, 0x88, 4);
    Put(stub, sections + 40 + 16, 4096, 4); // .data now 4096 bytes
    const std::size_t rsrc = sections + 80;
    std::memcpy(&stub[rsrc], ".rsrc", 5);
    Put(stub, rsrc + 8, 4096, 4);
    Put(stub, rsrc + 12, kResourcesRva, 4);
    Put(stub, rsrc + 16, 4096, 4);
    Put(stub, rsrc + 20, kResources, 4);
    std::fill(stub.begin() + kResources, stub.end(), 0);
    // Three directories of one numbered entry each (type, id, language), then the data entry.
    const std::uint32_t levels[][2] = {{CPayloadDigestSlot::kResourceType, 0x80000018},
                                       {CPayloadDigestSlot::kResourceId, 0x80000030},
                                       {0x411, 0x48}};
    for (std::size_t level = 0; level < 3; ++level) {
        const std::size_t at = kResources + level * 0x18;
        Put(stub, at + 14, 1, 2);
        Put(stub, at + 16, levels[level][0], 4);
        Put(stub, at + 20, levels[level][1], 4);
    }
    Put(stub, kResources + 0x48, kResourcesRva + 0x58, 4);
    Put(stub, kResources + 0x4C, CPayloadDigestSlot::kSize, 4);
    std::memcpy(&stub[kSlotAt], "QndPDig1", 8);
    return stub;
}

class PayloadDigestTest : public testing::Test {
protected:
    // An installer built from stub with the files name -> text.
    fs::path Build(const std::vector<unsigned char>& stub, const std::string& name,
                   const std::string& text) {
        EXPECT_TRUE(WriteBytes(work_ / "stub.exe", stub));
        EXPECT_TRUE(WriteBytes(work_ / (name + "/" + name + ".txt"), text));
        CInstallerBuilder builder;
        builder.SetStub(work_ / "stub.exe");
        EXPECT_TRUE(builder.AddFolder(work_ / name));
        EXPECT_TRUE(builder.Build(work_ / (name + ".exe"))) << builder.GetErrorText();
        bound_ = builder.GetSummary().bound;
        return work_ / (name + ".exe");
    }

    ScratchFolder work_;
    bool bound_ = false;
};

TEST_F(PayloadDigestTest, TheBuilderWritesThePayloadsDigestIntoTheSlot) {
    // The slot of a built installer holds the SHA-256 of everything behind the separator; the
    // stub is otherwise unchanged but for the builder's mark. A stub without a slot is built as
    // before, its payload not bound.
    const std::vector<unsigned char> stub = MakeStubWithSlot();
    EXPECT_EQ(FindDigestSlot(stub), kSlotAt);
    const std::vector<unsigned char> installer = ReadBytes(Build(stub, "files", "content"));
    EXPECT_TRUE(bound_);
    CSha256 sha256;
    sha256.Update(installer.data() + stub.size() + 16, installer.size() - stub.size() - 16);
    CSha256::Digest expected;
    ASSERT_TRUE(sha256.Finish(expected));
    CPayloadDigestSlot slot;
    ASSERT_TRUE(slot.Read(installer.data() + kSlotAt, CPayloadDigestSlot::kSize));
    ASSERT_TRUE(slot.HasDigest());
    EXPECT_EQ(Hex(slot.GetDigest()), Hex(expected));
    for (std::size_t i = 0; i < stub.size(); ++i) {
        const bool mark = i >= 0x28 && i < 0x30;
        const bool inSlot = i >= kSlotAt && i < kSlotAt + CPayloadDigestSlot::kSize;
        if (!mark && !inSlot) {
            ASSERT_EQ(installer[i], stub[i]) << i;
        }
    }

    const std::vector<unsigned char> plainStub = MakeFakeStub(12288, 12288);
    EXPECT_EQ(FindDigestSlot(plainStub), 0u);
    Build(plainStub, "plain", "content");
    EXPECT_FALSE(bound_);
}

TEST_F(PayloadDigestTest, VerifyTellsTheImagesPayloadFromAnExchangedOne) {
    // The installer matches its files and its image's digest; the same image with another
    // payload of the same builder behind it does not, for either folder, and the report says
    // that the payload was exchanged. An installer without a digest reports none.
    const std::vector<unsigned char> stub = MakeStubWithSlot();
    const fs::path own = Build(stub, "own", "the image's own payload");
    const fs::path other = Build(stub, "other", "another payload");
    std::vector<unsigned char> exchanged = ReadBytes(own);
    const std::vector<unsigned char> otherBytes = ReadBytes(other);
    exchanged.resize(stub.size());
    exchanged.insert(exchanged.end(), otherBytes.begin() + stub.size(), otherBytes.end());
    ASSERT_TRUE(WriteBytes(work_ / "exchanged.exe", exchanged));

    CInstallerVerifier verifier;
    EXPECT_TRUE(verifier.Verify(own, work_ / "own")) << verifier.GetReport();
    EXPECT_NE(verifier.GetReport().find("SHA-256 matches"), std::string::npos);
    for (const char* folder : {"own", "other"}) {
        EXPECT_FALSE(verifier.Verify(work_ / "exchanged.exe", work_ / folder)) << folder;
        EXPECT_NE(verifier.GetReport().find("was exchanged"), std::string::npos)
            << verifier.GetReport();
    }
    EXPECT_TRUE(verifier.Verify(Build(MakeFakeStub(12288, 12288), "plain", "x"), work_ / "plain"));
    EXPECT_NE(verifier.GetReport().find("none in the image"), std::string::npos);
}

TEST(PeResource, BrokenDirectoriesFindNothing) {
    // The slot is found through an intact directory; a directory whose entries point outside
    // the file, or name another type, or a data entry whose bytes lie beyond the file, finds
    // nothing and reads nothing outside the bytes.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool found;
    };
    const Case cases[] = {
        {"intact", 0, 0, true},
        {"another type", kResources + 16, 3, false},
        {"another id", kResources + 0x18 + 16, 301, false},
        {"type entry no directory", kResources + 20, 0x18, false},
        {"subdirectory beyond the file", kResources + 20, 0x80100000, false},
        {"too many entries", kResources + 0x30 + 14, 0xFFFF, false},
        {"data beyond the file", kResources + 0x4C, 0x10000, false},
        {"data RVA in no section", kResources + 0x48, 0x9000, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> stub = MakeStubWithSlot();
        if (c.at != 0)
            Put(stub, c.at, c.value, 4);
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        EXPECT_EQ(FindPeResource(stub.data(), stub.size(), CPayloadDigestSlot::kResourceType,
                                 CPayloadDigestSlot::kResourceId, offset, length),
                  c.found)
            << c.what;
        if (c.found) {
            EXPECT_EQ(offset, kSlotAt);
            EXPECT_EQ(length, CPayloadDigestSlot::kSize);
        }
    }
}

} // namespace
