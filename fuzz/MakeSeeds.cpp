// Writes the starting corpora of the payload fuzzers: a few real containers made by the
// encoder (text, runs, noise, odd block sizes, the smallest hand-made container), so that
// fuzzing starts from valid streams and mutates them into damaged ones.
// Usage: payload_fuzz_seeds <corpus-folder>   (writes <corpus-folder>/decode and /roundtrip)
#include "payload/PayloadCodec.h"

#include <cstdint>
#include <cstdio>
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

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const std::string& dir : {root, root + "/decode", root + "/roundtrip"})
        ::mkdir(dir.c_str(), 0755);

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
    const Bytes readSizePatterns[] = {{0, 0, 0, 0}, {1, 7, 255, 3}};

    bool ok = true;
    int index = 0;
    auto writeSeed = [&](const std::string& folder, const Bytes& prefix, const Bytes& body) {
        Bytes seed = prefix;
        seed.insert(seed.end(), body.begin(), body.end());
        ok = WriteFile(root + "/" + folder + "/seed-" + std::to_string(index++), seed) && ok;
    };
    for (const Bytes& readSizes : readSizePatterns) {
        writeSeed("decode", readSizes, example);
        for (const Sample& sample : samples) {
            const Bytes container =
                EncodeContainer(sample.content.data(), sample.content.size(), sample.blockSize);
            writeSeed("decode", readSizes, container);
            Bytes prefix = {static_cast<unsigned char>((sample.blockSize - 1) & 0xFF),
                            static_cast<unsigned char>((sample.blockSize - 1) >> 8)};
            prefix.insert(prefix.end(), readSizes.begin(), readSizes.end());
            writeSeed("roundtrip", prefix, sample.content);
        }
    }
    if (!ok)
        std::fprintf(stderr, "error: cannot write the seeds into %s\n", root.c_str());
    return ok ? 0 : 1;
}
