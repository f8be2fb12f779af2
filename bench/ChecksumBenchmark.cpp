// What the integrity record's check and the payload's digest cost the installer, under Wine:
// the checksum alone (CPayloadChecksum) and the platform's SHA-256 alone (CSha256, CNG) beside
// the decode of the same container in memory, and the installer's own file decode
// (CPayloadDecoder) of the same payload without a record, with one, and with one and the
// image's digest required (as the builder's installers are decoded).
//
// Usage: ChecksumBenchmark [MiB] [runs]
//
// The data is a container encoded from text with repeats (as the decoder benchmark's corpus is
// not at hand on Windows); each figure is the median of the runs, in MB of decoded output per
// second of wall time, so the checksum and the decoder compare directly. The two file decodes
// alternate, so that changes in the machine's load hit both alike.
#include "bench/BenchClock.h"
#include "payload/CPayloadChecksum.h"
#include "fileops/CPayloadDecoder.h"
#include "payload/CPayloadIntegrityRecord.h"
#include "payload/CSha256.h"
#include "payload/PayloadCodec.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) &&
                    written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

double TimeDecode(const std::string& source, const std::string& output, bool& ok,
                  const CSha256::Digest* digest = nullptr) {
    CPayloadDecoder decoder;
    if (digest != nullptr)
        decoder.RequireDigest(*digest);
    const double start = Seconds();
    ok = decoder.Decode(source.c_str(), output.c_str()) && ok;
    return Seconds() - start;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string text;
    std::uint32_t state = 7;
    while (text.size() < (mebibytes << 20)) {
        state = state * 1664525u + 1013904223u;
        text += "Quendo " + std::to_string(state >> 20) + " release notes ";
        text.append((state >> 28) + 1, static_cast<char>('a' + (state >> 20) % 26));
        text += "\r\n";
    }
    const std::vector<unsigned char> container = EncodeContainer(
        reinterpret_cast<const unsigned char*>(text.data()), text.size());

    // The installers: an image's worth of zeros, the separator, the container; the second with
    // the record behind it and the mark that requires it, as the builder writes them.
    std::vector<unsigned char> plain(0x50000, 0);
    unsigned char separator[kSeparatorSize];
    GetPayloadSeparator(separator);
    plain.insert(plain.end(), separator, separator + kSeparatorSize);
    plain.insert(plain.end(), container.begin(), container.end());
    CPayloadChecksum whole;
    whole.Update(container.data(), container.size());
    std::vector<unsigned char> recorded = plain;
    CPayloadIntegrityRecord::Append(recorded, container.size(), whole.Finish());
    CPayloadIntegrityRecord::MarkRequired(recorded);
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    const std::string folder = temp;
    const std::string plainPath = folder + "quendo-bench-plain.exe";
    const std::string recordedPath = folder + "quendo-bench-recorded.exe";
    const std::string outputPath = folder + "quendo-bench-out.tmp";
    if (!WriteWhole(plainPath, plain) || !WriteWhole(recordedPath, recorded)) {
        std::printf("cannot write the installers into %s\n", folder.c_str());
        return 1;
    }

    // The digest that the builder would write into the image: everything behind the separator.
    CSha256::Digest digest = {};
    const std::size_t payloadStart = 0x50000 + kSeparatorSize;
    CSha256 payloadSha256;
    payloadSha256.Update(recorded.data() + payloadStart, recorded.size() - payloadStart);
    if (!payloadSha256.Finish(digest)) {
        std::printf("the platform's SHA-256 cannot be had\n");
        return 1;
    }

    std::vector<double> checksumTimes;
    std::vector<double> sha256Times;
    std::vector<double> boundFileTimes;
    std::vector<double> decodeTimes;
    std::vector<double> plainFileTimes;
    std::vector<double> recordedFileTimes;
    std::vector<unsigned char> output;
    output.reserve(text.size());
    std::uint64_t sum = 0;
    const char* variant = "";
    bool filesDecoded = true;
    for (int run = 0; run < runs; ++run) {
        double start = Seconds();
        CPayloadChecksum checksum;
        checksum.Update(container.data(), container.size());
        sum = checksum.Finish();
        checksumTimes.push_back(Seconds() - start);
        variant = checksum.GetVariantName();

        start = Seconds();
        CSha256 sha256;
        sha256.Update(container.data(), container.size());
        CSha256::Digest ignored;
        sha256.Finish(ignored);
        sha256Times.push_back(Seconds() - start);

        output.clear();
        start = Seconds();
        DecodeContainer(container.data(), container.size(), output);
        decodeTimes.push_back(Seconds() - start);

        plainFileTimes.push_back(TimeDecode(plainPath, outputPath, filesDecoded));
        recordedFileTimes.push_back(TimeDecode(recordedPath, outputPath, filesDecoded));
        boundFileTimes.push_back(TimeDecode(recordedPath, outputPath, filesDecoded, &digest));
    }
    ::DeleteFileA(plainPath.c_str());
    ::DeleteFileA(recordedPath.c_str());
    ::DeleteFileA(outputPath.c_str());

    const double megabytes = static_cast<double>(text.size()) / 1e6;
    std::printf("output %zu bytes, container %zu bytes (%.3f), XXH3-64 %016llx (%s), %s\n",
                text.size(), container.size(),
                static_cast<double>(container.size()) / text.size(),
                static_cast<unsigned long long>(sum), variant,
                output.size() == text.size() && filesDecoded ? "decoded" : "DECODE FAILED");
    std::printf("checksum:              %6.0f MB/s of output (median of %d)\n",
                megabytes / Median(checksumTimes), runs);
    std::printf("decode in memory:      %6.0f MB/s of output\n", megabytes / Median(decodeTimes));
    std::printf("checksum costs %.1f %% of the in-memory decode's time\n",
                100.0 * Median(checksumTimes) / Median(decodeTimes));
    std::printf("SHA-256 (CNG):         %6.0f MB/s of output, %.1f MB/s of container\n",
                megabytes / Median(sha256Times),
                static_cast<double>(container.size()) / 1e6 / Median(sha256Times));
    std::printf("SHA-256 costs %.1f %% of the in-memory decode's time\n",
                100.0 * Median(sha256Times) / Median(decodeTimes));
    std::printf("file decode, no record: %6.0f MB/s of output\n",
                megabytes / Median(plainFileTimes));
    std::printf("file decode, checked:   %6.0f MB/s of output (%+.1f %% time)\n",
                megabytes / Median(recordedFileTimes),
                100.0 * (Median(recordedFileTimes) / Median(plainFileTimes) - 1.0));
    std::printf("file decode, bound:     %6.0f MB/s of output (%+.1f %% time against checked)\n",
                megabytes / Median(boundFileTimes),
                100.0 * (Median(boundFileTimes) / Median(recordedFileTimes) - 1.0));
    return 0;
}
