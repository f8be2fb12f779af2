// Speed of the integrity record's checksum as the installer computes it (CPayloadChecksum, the
// system's RtlComputeCrc32), beside the payload decoder on the same data, under Wine.
//
// Usage: ChecksumBenchmark [MiB] [runs]
//
// The data is a container encoded from text with repeats (as the decoder benchmark's corpus is
// not at hand on Windows); each figure is the median of the runs, in MB of decoded output per
// second of wall time, so the checksum and the decoder compare directly.
#include "bench/BenchClock.h"
#include "fileops/CPayloadChecksum.h"
#include "fileops/PayloadCodec.h"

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

    std::vector<double> checksumTimes;
    std::vector<double> decodeTimes;
    std::vector<unsigned char> output;
    output.reserve(text.size());
    std::uint32_t crc = 0;
    for (int run = 0; run < runs; ++run) {
        double start = Seconds();
        CPayloadChecksum checksum;
        checksum.Update(container.data(), container.size());
        crc = checksum.Finish();
        checksumTimes.push_back(Seconds() - start);

        output.clear();
        start = Seconds();
        DecodeContainer(container.data(), container.size(), output);
        decodeTimes.push_back(Seconds() - start);
    }
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    std::printf("output %zu bytes, container %zu bytes (%.3f), crc %08x, %s\n", text.size(),
                container.size(), static_cast<double>(container.size()) / text.size(), crc,
                output.size() == text.size() ? "decoded" : "DECODE FAILED");
    std::printf("checksum: %.0f MB/s of output (median of %d)\n",
                megabytes / Median(checksumTimes), runs);
    std::printf("decode:   %.0f MB/s of output (median of %d)\n", megabytes / Median(decodeTimes),
                runs);
    std::printf("checksum costs %.0f %% of the decode's time\n",
                100.0 * Median(checksumTimes) / Median(decodeTimes));
    return 0;
}
