/*
 * Decodes an installer's payload from memory and compares it byte for byte with an archive freshly
 * made from a folder. Verify loads the file, then DecodeInstaller reads the layout, tests the
 * recorded checksum, lets CheckDigest compare the SHA-256 held in the image, and decodes last.
 * Findings gather in report_, and the first failure ends the run with its reason as the last line.
 */
#include "CInstallerVerifier.h"

#include "CInstallerBuilder.h"
#include "StubImage.h"
#include "payload/CInstallerLayout.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CSha256.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Lets CInstallerLayout read from a byte vector through its File interface. It keeps only a
// reference, so the vector must outlive it.
class InstallerInMemory : public CInstallerLayout::File {
public:
    explicit InstallerInMemory(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t size) override {
        // Subtracting after the offset test avoids the overflow that offset + size could cause.
        // With 100 bytes, offset 90 and size 20, 20 > 10 refuses the read.
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            return false;
        // An empty file's bytes are no address at all, even for no bytes.
        if (size > 0)
            std::memcpy(buffer, bytes_.data() + offset, size);
        return true;
    }

private:
    const std::vector<unsigned char>& bytes_;
};

} // namespace

// Returns false so that a caller can report and leave in one statement.
bool CInstallerVerifier::Fail(const std::string& text) {
    report_ += text + "\n";
    return false;
}

bool CInstallerVerifier::DecodeInstaller(const std::vector<unsigned char>& installer,
                                         std::vector<unsigned char>& archive) {
    InstallerInMemory file(installer);
    // Starts from a fresh layout, so nothing from an installer decoded earlier remains. The
    // outcome of Read is taken from GetRecord below.
    layout_ = CInstallerLayout();
    layout_.Read(file, installer.size());
    const CInstallerLayout& layout = layout_;
    std::size_t end = static_cast<std::size_t>(layout.GetContentEnd());
    // With a sound record, the container that the record names, from its first byte; without
    // one, the first separator's container up to the content end. The installer decodes the
    // same bytes: the file may hold another separator in front of the recorded container.
    report_ += layout.IsSigned() ? "signed: certificate table of " +
                                       std::to_string(installer.size() - end) + " bytes at " +
                                       std::to_string(end) + "\n"
                                 : "not signed\n";

    // The first three cases end the check here, so only None and Sound reach CheckDigest and the
    // decoding.
    switch (layout.GetRecord()) {
    case CInstallerLayout::Record::Misfit:
        return Fail("integrity record: its length does not fit the file");
    case CInstallerLayout::Record::NotBehindSeparator:
        return Fail("integrity record: the container does not stand behind the separator");
    case CInstallerLayout::Record::Missing:
        return Fail("integrity record: missing, though the installer is marked as carrying one "
                    "(cut short, or bytes appended)");
    case CInstallerLayout::Record::None:
        report_ += "no integrity record (plain payload)\n";
        break;
    case CInstallerLayout::Record::Sound: {
        const std::size_t start = static_cast<std::size_t>(layout.GetContainerStart());
        // From here end is the container's end, no longer the content's end, and the decoding
        // below relies on that.
        end = static_cast<std::size_t>(layout.GetContainerEnd());
        CPayloadChecksum checksum;
        checksum.Update(installer.data() + start, end - start);
        if (checksum.Finish() != layout.GetChecksum())
            return Fail("integrity record: the checksum does not match");
        report_ += "integrity record: container of " + std::to_string(end - start) +
                   " bytes, checksum matches\n";
        break;
    }
    }

    // Runs before archive is cleared, so a failure up to this point leaves the caller's vector as
    // it was.
    if (!CheckDigest(installer, layout))
        return false;

    archive.clear();
    const bool recorded = layout.GetRecord() == CInstallerLayout::Record::Sound;
    const std::size_t start = static_cast<std::size_t>(layout.GetContainerStart());
    // A recorded container is decoded from its exact range. Without a record, DecodePayload gets
    // everything from the first byte to the content end and has to find the separator itself.
    const PayloadStatus status =
        recorded ? DecodeContainer(installer.data() + start, end - start, archive)
                 : DecodePayload(installer.data(), end, archive);
    switch (status) {
    case PayloadStatus::Decoded:
        return true;
    case PayloadStatus::NotFound:
        return Fail("no payload: no separator, or no container behind it");
    case PayloadStatus::Damaged:
        break;
    }
    return Fail("the payload is damaged");
}

bool CInstallerVerifier::CheckDigest(const std::vector<unsigned char>& installer,
                                     const CInstallerLayout& layout) {
    const std::uint64_t slotOffset = FindDigestSlot(installer);
    CPayloadDigestSlot slot;
    // Offset 0 means that no slot was found. The order matters: the slot is read only at a real
    // offset, and HasDigest is asked only after a successful read. An image without a digest
    // passes, with a note in the report.
    if (slotOffset == 0 ||
        !slot.Read(installer.data() + slotOffset, installer.size() - slotOffset) ||
        !slot.HasDigest()) {
        report_ += "payload digest: none in the image (the payload is not bound to it)\n";
        return true;
    }
    // Only a sound record gives the container start from which the hash must run, so a digest
    // without one is a failure.
    if (layout.GetRecord() != CInstallerLayout::Record::Sound)
        return Fail("payload digest: the image holds one, but the payload has no integrity "
                    "record");
    const std::size_t start = static_cast<std::size_t>(layout.GetContainerStart());
    // The hash runs to the content end, not the container end, so it also covers what follows the
    // container, but not the certificate table.
    const std::size_t end = static_cast<std::size_t>(layout.GetContentEnd());
    CSha256 digest;
    CSha256::Digest found;
    digest.Update(installer.data() + start, end - start);
    if (!digest.Finish(found))
        return Fail("payload digest: SHA-256 cannot be computed");
    if (found != slot.GetDigest())
        return Fail("payload digest: the payload is not the one the image was built with (it "
                    "was exchanged)");
    report_ += "payload digest: SHA-256 matches the one in the image\n";
    return true;
}

bool CInstallerVerifier::Verify(const fs::path& installerPath, const fs::path& folder) {
    report_.clear();
    std::ifstream in(installerPath, std::ios::binary);
    if (!in)
        return Fail(installerPath.u8string() + ": cannot be read");
    // The whole file is held in memory, because the layout, the checksum and the decoder all work
    // on offsets into it.
    const std::vector<unsigned char> installer{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
    std::vector<unsigned char> archive;
    if (!DecodeInstaller(installer, archive))
        return false;

    CInstallerBuilder builder;
    std::vector<unsigned char> expected;
    // No stub or output path is needed here. The builder's error text becomes the report line when
    // the folder cannot be read or its files are refused.
    if (!builder.AddFolder(folder) || !builder.BuildArchive(expected))
        return Fail(builder.GetErrorText());
    // Plain equality is enough because the builder sorts its entries, so the same files give the
    // same archive bytes.
    if (archive != expected)
        return Fail("the payload differs from the files of " + folder.u8string());
    report_ += "the payload matches the files of " + folder.u8string() + "\n";
    return true;
}
