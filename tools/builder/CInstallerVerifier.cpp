#include "CInstallerVerifier.h"

#include "CInstallerBuilder.h"
#include "payload/CPayloadChecksum.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/CPeCertificateTable.h"
#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

bool CInstallerVerifier::Fail(const std::string& text) {
    report_ += text + "\n";
    return false;
}

bool CInstallerVerifier::DecodeInstaller(const std::vector<unsigned char>& installer,
                                         std::vector<unsigned char>& archive) {
    CPeCertificateTable table;
    table.Locate(installer.data(),
                 std::min(installer.size(), CPeCertificateTable::kHeaderBytes), installer.size());
    std::size_t end = static_cast<std::size_t>(table.GetContentEnd());
    report_ += table.IsPresent() ? "signed: certificate table of " +
                                       std::to_string(installer.size() - end) + " bytes at " +
                                       std::to_string(end) + "\n"
                                 : "not signed\n";

    CPayloadIntegrityRecord record;
    const bool marked = CPayloadIntegrityRecord::IsRequired(
        installer.data(), std::min(installer.size(), CPeCertificateTable::kHeaderBytes));
    if (end >= CPayloadIntegrityRecord::kSize &&
        record.Read(installer.data() + end - CPayloadIntegrityRecord::kSize, end)) {
        if (!record.IsConsistent())
            return Fail("integrity record: its length does not fit the file");
        const std::size_t start = static_cast<std::size_t>(record.GetContainerStart());
        unsigned char separator[kSeparatorSize];
        GetPayloadSeparator(separator);
        if (start < kSeparatorSize ||
            std::memcmp(installer.data() + start - kSeparatorSize, separator, kSeparatorSize) != 0)
            return Fail("integrity record: the container does not stand behind the separator");
        end = static_cast<std::size_t>(record.GetContainerEnd());
        CPayloadChecksum checksum;
        checksum.Update(installer.data() + start, end - start);
        if (checksum.Finish() != record.GetChecksum())
            return Fail("integrity record: the checksum does not match");
        report_ += "integrity record: container of " + std::to_string(end - start) +
                   " bytes, checksum matches\n";
    } else if (marked) {
        return Fail("integrity record: missing, though the installer is marked as carrying one "
                    "(cut short, or bytes appended)");
    } else {
        report_ += "no integrity record (plain payload)\n";
    }

    archive.clear();
    switch (DecodePayload(installer.data(), end, archive)) {
    case PayloadStatus::Decoded:
        return true;
    case PayloadStatus::NotFound:
        return Fail("no payload: no separator, or no container behind it");
    case PayloadStatus::Damaged:
        break;
    }
    return Fail("the payload is damaged");
}

bool CInstallerVerifier::Verify(const fs::path& installerPath, const fs::path& folder) {
    report_.clear();
    std::ifstream in(installerPath, std::ios::binary);
    if (!in)
        return Fail(installerPath.u8string() + ": cannot be read");
    const std::vector<unsigned char> installer{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
    std::vector<unsigned char> archive;
    if (!DecodeInstaller(installer, archive))
        return false;

    CInstallerBuilder builder;
    std::vector<unsigned char> expected;
    if (!builder.AddFolder(folder) || !builder.BuildArchive(expected))
        return Fail(builder.GetErrorText());
    if (archive != expected)
        return Fail("the payload differs from the files of " + folder.u8string());
    report_ += "the payload matches the files of " + folder.u8string() + "\n";
    return true;
}
