// Checks a finished installer, signed or not, against the files it should carry: reads it as
// the installer reads itself (up to the certificate table, the integrity record checked when
// it is there or the installer is marked as carrying one, the payload's SHA-256 compared with
// the digest in the image when it holds one), decodes the payload and compares the archive
// with the one the builder makes from the files.
#pragma once

#include "payload/CInstallerLayout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CInstallerVerifier {
public:
    // True when the installer's payload is sound and decodes to the archive of folder's files.
    bool Verify(const std::filesystem::path& installer, const std::filesystem::path& folder);

    // What was found, one line per fact (signature, record, entries), or what went wrong.
    const std::string& GetReport() const { return report_; }

    // The payload of an installer held in memory: the archive it decodes to. False, with the
    // reason in the report, when the payload is missing, damaged or fails its record.
    bool DecodeInstaller(const std::vector<unsigned char>& installer,
                         std::vector<unsigned char>& archive);

    // The layout that DecodeInstaller read last: where the content ends, the integrity record
    // and the container it names.
    const CInstallerLayout& GetLayout() const { return layout_; }

private:
    bool Fail(const std::string& text);
    bool CheckDigest(const std::vector<unsigned char>& installer, const CInstallerLayout& layout);

    std::string report_;
    CInstallerLayout layout_;
};
