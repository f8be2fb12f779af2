// The payload bound to the installer's image: the builder writes the payload's SHA-256 into the
// real stub, the installer reads it from its mapped image and refuses any other payload, and the
// decoded archive is split through the one handle it was written with.
#include "engine/CInstallEngine.h"
#include "fileops/CImagePayloadDigest.h"
#include "fileops/CPayloadDecoder.h"
#include "fileops/PlatformPaths.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CSha256.h"
#include "text/WideText.h"

#include "CInstallerBuilder.h"
#include "InstallEngineTestKit.h"
#include "tools/builder/tests/BuilderTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace engine_test {
namespace {

std::string StubPath() {
    char self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string path(self, length);
    return path.substr(0, path.rfind('\\') + 1) + "QuendoSetup.exe";
}

bool IsWine() {
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// The digest slot of this test program's own image, written as the builder writes an
// installer's, and put back as it was at the end. The resource lies in a read-only page of the
// mapped image; the test lifts the protection for the write.
class OwnImageDigest {
public:
    explicit OwnImageDigest(const CSha256::Digest& digest) {
        HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(CPayloadDigestSlot::kResourceId),
                                         MAKEINTRESOURCEW(CPayloadDigestSlot::kResourceType));
        slot_ = resource
                    ? static_cast<unsigned char*>(::LockResource(::LoadResource(nullptr, resource)))
                    : nullptr;
        if (slot_ == nullptr)
            return;
        std::memcpy(saved_, slot_, sizeof saved_);
        unsigned char filled[CPayloadDigestSlot::kSize];
        CPayloadDigestSlot::Fill(filled, digest);
        Write(filled);
    }
    ~OwnImageDigest() {
        if (slot_ != nullptr)
            Write(saved_);
    }
    OwnImageDigest(const OwnImageDigest&) = delete;
    OwnImageDigest& operator=(const OwnImageDigest&) = delete;

    bool IsWritten() const { return slot_ != nullptr; }

private:
    void Write(const unsigned char* bytes) {
        DWORD old = 0;
        ASSERT_TRUE(::VirtualProtect(slot_, sizeof saved_, PAGE_READWRITE, &old));
        std::memcpy(slot_, bytes, sizeof saved_);
        ::VirtualProtect(slot_, sizeof saved_, old, &old);
    }

    unsigned char* slot_ = nullptr;
    unsigned char saved_[CPayloadDigestSlot::kSize] = {};
};

class PayloadBindingTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        stub_ = StubPath();
        ASSERT_TRUE(FileExists(stub_)) << stub_;
        stubSize_ = Bytes(stub_).size();
        installer_ = Build("own", "Quendo.exe", "the installer's own payload");
        const std::string other =
            Build("other", "Other.exe", "another payload of the same builder");
        // The signed image in front of the separator kept, the other payload behind it.
        exchanged_ = WriteFile("exchanged.exe", Bytes(installer_).substr(0, stubSize_) +
                                                    Bytes(other).substr(stubSize_));
    }

    // An installer of the real stub with one file, made by the builder.
    std::string Build(const std::string& name, const std::string& file, const std::string& text) {
        const std::filesystem::path work = folder.Path();
        EXPECT_TRUE(builder_test::WriteBytes(work / (name + "-files") / file, text));
        CInstallerBuilder builder;
        builder.SetStub(stub_);
        EXPECT_TRUE(builder.AddFolder(work / (name + "-files")));
        EXPECT_TRUE(builder.Build(work / (name + ".exe"))) << builder.GetErrorText();
        EXPECT_TRUE(builder.GetSummary().bound);
        return folder / (name + ".exe");
    }

    // The digest in the built installer's image, read as the installer reads its own.
    CSha256::Digest ImageDigest(const std::string& installer) {
        CImagePayloadDigest image;
        HMODULE module =
            ::LoadLibraryExW(WideFromShiftJis(installer).c_str(), nullptr,
                             LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module, nullptr) << installer;
        EXPECT_TRUE(image.Read(module));
        ::FreeLibrary(module);
        return image.GetDigest();
    }

    std::string stub_;
    std::size_t stubSize_ = 0;
    std::string installer_;
    std::string exchanged_;
};

TEST_F(PayloadBindingTest, TheImageHoldsTheSha256OfThePayload) {
    // The built installer's image holds the SHA-256 of everything behind the separator (the
    // container and its record); the bare stub's slot is empty.
    const std::string bytes = Bytes(installer_);
    const std::size_t payload = stubSize_ + kSeparatorSize;
    CSha256 sha256;
    sha256.Update(reinterpret_cast<const unsigned char*>(bytes.data()) + payload,
                  bytes.size() - payload);
    CSha256::Digest expected;
    ASSERT_TRUE(sha256.Finish(expected));
    EXPECT_EQ(ImageDigest(installer_), expected);

    HMODULE bare = ::LoadLibraryExW(WideFromShiftJis(stub_).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bare, nullptr);
    CImagePayloadDigest image;
    EXPECT_FALSE(image.Read(bare));
    ::FreeLibrary(bare);
}

TEST_F(PayloadBindingTest, TheDecoderTakesOnlyThePayloadOfTheDigest) {
    // Given the image's digest, the own payload decodes and an exchanged or hand-made one is
    // refused with code 5 and an empty output; without a digest the exchanged payload, sound in
    // itself, would decode.
    const CSha256::Digest digest = ImageDigest(installer_);
    const std::string plain = WriteFile("plain.exe", InstallerBytes(ArchiveBytes(QuendoArchive())));
    const std::string output = folder / "archive.tmp";
    for (const std::string& refused : {exchanged_, plain}) {
        CPayloadDecoder decoder;
        decoder.RequireDigest(digest);
        EXPECT_FALSE(decoder.Decode(refused.c_str(), output.c_str())) << refused;
        EXPECT_EQ(decoder.GetErrorCode(), CPayloadDecoder::kErrorIntegrity) << refused;
        EXPECT_EQ(Content(output), "") << refused;
    }
    CPayloadDecoder bound;
    bound.RequireDigest(digest);
    EXPECT_TRUE(bound.Decode(installer_.c_str(), output.c_str())) << bound.GetErrorCode();
    EXPECT_NE(Content(output).find("the installer's own payload"), std::string::npos);
    CPayloadDecoder unbound;
    EXPECT_TRUE(unbound.Decode(exchanged_.c_str(), output.c_str())) << unbound.GetErrorCode();
}

TEST_F(PayloadBindingTest, AnExchangedPayloadIsRefusedWithCode8AndNothingInstalled) {
    // With the own image holding the installer's digest, the installer installs and the one
    // whose payload was exchanged fails with code 8 before anything is split: no destination,
    // no note of the split, no temporary file.
    OwnImageDigest signedImage(ImageDigest(installer_));
    ASSERT_TRUE(signedImage.IsWritten());
    {
        CInstallEngine engine;
        Configure(engine, exchanged_);
        EXPECT_FALSE(InstallAsUnelevatedUser(engine));
        EXPECT_EQ(engine.GetErrorCode(), 8u);
        EXPECT_FALSE(FolderExists(destination));
        EXPECT_TRUE(recorder.Lines({"Divide", "CreateDirectory"}).empty());
        EXPECT_TRUE(TreeOf(temporary).empty());
    }
    CInstallEngine engine;
    Configure(engine, installer_);
    ASSERT_TRUE(InstallAsUnelevatedUser(engine)) << engine.GetErrorCode();
    EXPECT_EQ(Content(destination + "\\Quendo.exe"), "the installer's own payload");
    EXPECT_TRUE(TreeOf(temporary).empty());
}

TEST_F(PayloadBindingTest, TheArchiveIsSplitThroughTheHandleThatWroteIt) {
    // While the split runs, the decoded archive is a temporary file (FILE_ATTRIBUTE_TEMPORARY)
    // that no one else can open, rename or delete: the installer holds it open without sharing.
    // (Run as the unelevated user, whose private temporary folder lies in the test's TEMP.)
    std::vector<std::string> seen;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD openError = 0;
    bool moved = true;
    recorder.SetObserver([&](const NoteRecord& note) {
        if (note.operation != "Divide" || !seen.empty())
            return;
        seen = TemporaryFiles(temporary);
        if (seen.size() != 1)
            return;
        const std::string file = temporary + "\\" + seen[0];
        attributes = PathAttributes(file);
        UniqueFile reader(CreateFileAt(file, GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
        openError = reader ? 0 : ::GetLastError();
        moved = MoveFileAt(file, file + ".moved", 0);
    });
    CInstallEngine engine;
    Configure(engine, installer_);
    ASSERT_TRUE(InstallAsUnelevatedUser(engine)) << engine.GetErrorCode();
    ASSERT_EQ(seen.size(), 1u);
    // Wine 8 keeps no FILE_ATTRIBUTE_TEMPORARY (probed: neither CreateFileW nor
    // SetFileAttributesW makes GetFileAttributesW show it), so only Windows can show it here.
    if (!IsWine()) {
        EXPECT_NE(attributes & FILE_ATTRIBUTE_TEMPORARY, 0u) << std::hex << attributes;
    }
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(moved);
    EXPECT_TRUE(TreeOf(temporary).empty());
}

} // namespace
} // namespace engine_test
