// Feeds arbitrary installer files to everything that reads their layout: the PE headers, the
// certificate table, the builder's mark, the integrity record, the separator in front of the
// container, the resource directory and the payload digest slot. Input: 4 read sizes, then the
// file.
//
// Differential: the builder's --verify (CInstallerVerifier::DecodeInstaller, the whole file in
// memory) and the installer's own reading must agree on every file. Both take the layout from
// CInstallerLayout; what differs is everything around it, and that is what is compared: the
// layout --verify read through the in-memory file and the one read through a file read piece
// by piece at offsets (as CPayloadDecoder's handle is), then what each decodes. The installer's side below follows
// CPayloadDecoder::DecodeOpen step by step (that class is Windows code): refused before decoding
// when the layout is, exactly the recorded container decoded from a stream of short reads while
// its checksum and digest are taken, the checksum and the digest compared afterwards. The two
// must agree on the content end, the record and the container, and on whether the file installs
// and what archive it installs.
#include "fuzz/FuzzSupport.h"

#include "CInstallerVerifier.h"
#include "StubImage.h"
#include "payload/CInstallerLayout.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadDigestSlot.h"
#include "payload/CPeCertificateTable.h"
#include "payload/CPeHeaders.h"
#include "payload/CSha256.h"
#include "payload/PeResource.h"

#include <cstdint>

namespace {

constexpr std::size_t kReadSizeCount = 4;

using Bytes = std::vector<unsigned char>;

// The installer file as the layout reads it through a handle: a seek, then reads that may each
// give fewer bytes than asked.
class PieceFile : public CInstallerLayout::File {
public:
    PieceFile(const Bytes& bytes, const unsigned char* sizes) : bytes_(bytes), sizes_(sizes) {}
    bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t size) override {
        if (offset > bytes_.size())
            return false;
        SplitSource source(bytes_.data() + offset, bytes_.size() - offset, sizes_,
                           kReadSizeCount);
        while (size > 0) {
            const std::size_t got = source.Read(buffer, size);
            if (got == 0)
                return false;
            buffer += got;
            size -= got;
        }
        return true;
    }

private:
    const Bytes& bytes_;
    const unsigned char* sizes_;
};

// What the installer makes of its file: refused (code 5), damaged (code 4), no payload (an
// empty archive, which the split then refuses), or decoded.
enum class Outcome { Refused, Damaged, NotFound, Decoded };

struct Reading {
    CInstallerLayout layout;
    Outcome outcome = Outcome::Refused;
    Bytes archive;
};

// Bytes [start, end) of the file, read in short pieces, each through the checksum and the
// digest as it comes.
class CheckedSource : public PayloadSource {
public:
    CheckedSource(const Bytes& file, std::uint64_t start, std::uint64_t end,
                  const unsigned char* sizes, CPayloadChecksum* checksum, CSha256* digest)
        : source_(file.data() + start, static_cast<std::size_t>(end - start), sizes,
                  kReadSizeCount),
          checksum_(checksum), digest_(digest) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t got = source_.Read(buffer, size);
        if (checksum_ != nullptr)
            checksum_->Update(buffer, got);
        if (digest_ != nullptr)
            digest_->Update(buffer, got);
        return got;
    }
    void ReadToLimit() {
        unsigned char buffer[4096];
        while (source_.Remaining() > 0)
            Read(buffer, sizeof buffer);
    }

private:
    SplitSource source_;
    CPayloadChecksum* checksum_;
    CSha256* digest_;
};

Reading ReadAsTheInstaller(const Bytes& file, const unsigned char* sizes) {
    Reading reading;
    PieceFile pieces(file, sizes);
    reading.layout.Read(pieces, file.size());
    const CInstallerLayout& layout = reading.layout;
    // The installer requires the digest that its own image's slot holds.
    CPayloadDigestSlot slot;
    const std::uint64_t slotOffset = FindDigestSlot(file);
    const bool digestRequired = slotOffset != 0 &&
                                slot.Read(file.data() + slotOffset, file.size() - slotOffset) &&
                                slot.HasDigest();
    const bool checked = layout.GetRecord() == CInstallerLayout::Record::Sound;
    if (layout.IsRefused() || (digestRequired && !checked))
        return reading;
    CPayloadChecksum checksum;
    CSha256 digest;
    CheckedSource source(file, checked ? layout.GetContainerStart() : 0,
                         checked ? layout.GetContainerEnd() : layout.GetContentEnd(), sizes,
                         checked ? &checksum : nullptr, digestRequired ? &digest : nullptr);
    CollectingSink sink;
    const PayloadStatus status =
        checked ? DecodeContainer(source, sink) : DecodePayload(source, sink);
    if (checked) {
        source.ReadToLimit();
        bool sound = checksum.Finish() == layout.GetChecksum();
        if (sound && digestRequired) {
            digest.Update(layout.GetRecordBytes(), layout.GetRecordBytesSize());
            CSha256::Digest found;
            sound = digest.Finish(found) && found == slot.GetDigest();
        }
        if (!sound)
            return reading;
    }
    reading.archive = std::move(sink.bytes);
    switch (status) {
    case PayloadStatus::Decoded:
        reading.outcome = Outcome::Decoded;
        break;
    case PayloadStatus::NotFound:
        reading.outcome = Outcome::NotFound;
        break;
    case PayloadStatus::Damaged:
        reading.outcome = Outcome::Damaged;
        break;
    }
    return reading;
}

void RequireSameLayout(const CInstallerLayout& a, const CInstallerLayout& b) {
    Require(a.IsSigned() == b.IsSigned() && a.GetContentEnd() == b.GetContentEnd() &&
            a.GetRecord() == b.GetRecord() && a.GetContainerStart() == b.GetContainerStart() &&
            a.GetContainerEnd() == b.GetContainerEnd() && a.GetChecksum() == b.GetChecksum() &&
            Bytes(a.GetRecordBytes(), a.GetRecordBytes() + a.GetRecordBytesSize()) ==
                Bytes(b.GetRecordBytes(), b.GetRecordBytes() + b.GetRecordBytesSize()));
}

// What the layout promises about the parts it found.
void CheckLayout(const CInstallerLayout& layout, const Bytes& file) {
    Require(layout.GetContentEnd() <= file.size());
    Require(layout.IsSigned() == (layout.GetContentEnd() < file.size()));
    if (layout.GetRecord() != CInstallerLayout::Record::Sound) {
        Require(layout.GetContainerStart() == 0 && layout.GetContainerEnd() == 0 &&
                layout.GetRecordBytesSize() == 0);
        return;
    }
    const std::uint64_t start = layout.GetContainerStart();
    const std::uint64_t end = layout.GetContainerEnd();
    Require(start >= kSeparatorSize && start <= end && end <= layout.GetContentEnd());
    Require(layout.GetRecordBytesSize() == layout.GetContentEnd() - end);
    Require(layout.GetRecordBytesSize() >= CPayloadIntegrityRecord::kSize &&
            layout.GetRecordBytesSize() < CPayloadIntegrityRecord::kSize +
                                              CPayloadIntegrityRecord::kAlignment);
    Require(std::memcmp(layout.GetRecordBytes(), file.data() + end,
                        layout.GetRecordBytesSize()) == 0);
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    Require(std::memcmp(file.data() + start - kSeparatorSize, separator, kSeparatorSize) == 0);
}

// Every accessor of the PE headers on the first bytes of the file: each field must come from
// inside the bytes (the sanitizers watch the reads), and what is found must lie there.
void ReadHeaders(const Bytes& file) {
    const std::size_t size = std::min<std::size_t>(file.size(), CPeCertificateTable::kHeaderBytes);
    CPeHeaders headers;
    if (!headers.Read(file.data(), size))
        return;
    headers.GetKind();
    std::uint32_t sizeOfHeaders = 0;
    headers.GetSizeOfHeaders(sizeOfHeaders);
    for (std::uint32_t index = 0; index < 17; ++index) {
        CPeHeaders::Directory directory;
        if (headers.GetDirectory(index, directory))
            Require(directory.entryEnd <= size);
    }
    CPeHeaders::Section section;
    for (std::uint16_t index = 0; headers.GetSection(index, section); ++index)
        Require(section.name[8] == '\0');
    for (std::uint16_t type : {CPayloadDigestSlot::kResourceType, std::uint16_t{16}}) {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        if (FindPeResource(file.data(), file.size(), type, CPayloadDigestSlot::kResourceId, offset,
                           length))
            Require(offset <= file.size() && length <= file.size() - offset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kReadSizeCount)
        return 0;
    const unsigned char* sizes = data;
    const Bytes file(data + kReadSizeCount, data + size);

    ReadHeaders(file);
    CInstallerVerifier verifier;
    Bytes verified;
    const bool sound = verifier.DecodeInstaller(file, verified);
    CheckLayout(verifier.GetLayout(), file);

    // Both find the same content end, integrity record and container.
    const Reading installer = ReadAsTheInstaller(file, sizes);
    RequireSameLayout(verifier.GetLayout(), installer.layout);

    // --verify passes exactly the files that the installer decodes, with the same archive.
    if (sound != (installer.outcome == Outcome::Decoded))
        std::fprintf(stderr, "--verify %s, the installer's outcome %d; --verify's report:\n%s",
                     sound ? "passes" : "fails", static_cast<int>(installer.outcome),
                     verifier.GetReport().c_str());
    Require(sound == (installer.outcome == Outcome::Decoded));
    if (sound)
        Require(verified == installer.archive);
    return 0;
}
