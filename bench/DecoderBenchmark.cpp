// Decoding speed of the payload decoder against zlib's inflate and a plain memcpy, all over the
// same corpus of real files: the cross toolchain's import libraries and headers. Each figure is
// bytes of decoded output per second of CPU time: the machine is shared, and CPU time is the
// steadier measure of single-threaded work there.
#include "payload/CPayloadChecksum.h"
#include "payload/PayloadCodec.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct CorpusPart {
    const char* folder;
    const char* extension;
    std::size_t budget; // bytes taken from this folder, whole files, in name order
};

// Binaries (mostly tables of symbols and machine code) and C headers (text), 32 MiB in all.
constexpr CorpusPart kCorpusParts[] = {
    {"/usr/x86_64-w64-mingw32/lib", ".a", 24u << 20},
    {"/usr/share/mingw-w64/include", ".h", 8u << 20},
};

Bytes LoadCorpus() {
    Bytes corpus;
    for (const CorpusPart& part : kCorpusParts) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(part.folder)) {
            if (entry.is_regular_file() && entry.path().extension() == part.extension)
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        std::size_t taken = 0;
        for (const auto& path : files) {
            if (taken >= part.budget)
                break;
            std::ifstream in(path, std::ios::binary);
            const Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const std::size_t count = std::min(data.size(), part.budget - taken);
            corpus.insert(corpus.end(), data.begin(), data.begin() + count);
            taken += count;
        }
    }
    return corpus;
}

// Built once for all benchmarks: the corpus, its payload as the installer carries it (an image
// of 0x50000 bytes, the separator, the container) and its zlib form at level 9.
struct Fixture {
    Bytes corpus;
    Bytes payload;
    Bytes zlib;

    Fixture() {
        corpus = LoadCorpus();
        if (corpus.size() < (32u << 20)) {
            std::fprintf(stderr, "corpus too small: %zu bytes\n", corpus.size());
            std::exit(1);
        }
        payload.assign(0x50000, 0);
        Bytes separator(kSeparatorSize);
        GetPayloadSeparator(separator.data());
        payload.insert(payload.end(), separator.begin(), separator.end());
        const Bytes container = EncodeContainer(corpus.data(), corpus.size());
        payload.insert(payload.end(), container.begin(), container.end());

        uLongf size = compressBound(corpus.size());
        zlib.resize(size);
        if (compress2(zlib.data(), &size, corpus.data(), corpus.size(), 9) != Z_OK) {
            std::fprintf(stderr, "zlib compression failed\n");
            std::exit(1);
        }
        zlib.resize(size);
        std::fprintf(stderr,
                     "corpus %zu bytes; payload container %zu bytes (%.4f); zlib -9 %zu bytes "
                     "(%.4f)\n",
                     corpus.size(), container.size(),
                     static_cast<double>(container.size()) / corpus.size(), zlib.size(),
                     static_cast<double>(zlib.size()) / corpus.size());
    }
};

const Fixture& GetFixture() {
    static const Fixture fixture;
    return fixture;
}

class MemorySource : public PayloadSource {
public:
    explicit MemorySource(const Bytes& data) : data_(data) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, data_.size() - offset_);
        std::memcpy(buffer, data_.data() + offset_, count);
        offset_ += count;
        return count;
    }

private:
    const Bytes& data_;
    std::size_t offset_ = 0;
};

// Copies into a buffer of the decoded size, as inflate writes into its output.
class BufferSink : public PayloadSink {
public:
    explicit BufferSink(Bytes& target) : target_(target) {}
    void Write(const unsigned char* data, std::size_t size) override {
        if (size > target_.size() - fill_)
            std::abort();
        std::memcpy(target_.data() + fill_, data, size);
        fill_ += size;
    }
    std::size_t Fill() const { return fill_; }

private:
    Bytes& target_;
    std::size_t fill_ = 0;
};

void BM_PayloadDecode(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    Bytes output(fixture.corpus.size());
    for (auto _ : state) {
        MemorySource source(fixture.payload);
        BufferSink sink(output);
        if (DecodePayload(source, sink) != PayloadStatus::Decoded || sink.Fill() != output.size())
            state.SkipWithError("payload did not decode");
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (output != fixture.corpus)
        state.SkipWithError("decoded output differs from the corpus");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.size());
    state.counters["ratio"] =
        static_cast<double>(fixture.payload.size() - 0x50000 - kSeparatorSize) /
        fixture.corpus.size();
}

void BM_ZlibInflate(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    Bytes output(fixture.corpus.size());
    for (auto _ : state) {
        uLongf size = output.size();
        if (uncompress(output.data(), &size, fixture.zlib.data(), fixture.zlib.size()) != Z_OK ||
            size != output.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (output != fixture.corpus)
        state.SkipWithError("inflated output differs from the corpus");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.size());
    state.counters["ratio"] = static_cast<double>(fixture.zlib.size()) / fixture.corpus.size();
}

// For context only: inflate as the installer would have to use it, through a 4096-byte output
// window copied out after each call, as the payload decoder does.
void BM_ZlibInflateWindowed(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    Bytes output(fixture.corpus.size());
    unsigned char window[4096];
    for (auto _ : state) {
        z_stream stream{};
        inflateInit(&stream);
        stream.next_in = const_cast<unsigned char*>(fixture.zlib.data());
        stream.avail_in = static_cast<uInt>(fixture.zlib.size());
        std::size_t fill = 0;
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = window;
            stream.avail_out = sizeof window;
            result = inflate(&stream, Z_NO_FLUSH);
            const std::size_t produced = sizeof window - stream.avail_out;
            if (produced > output.size() - fill)
                break;
            std::memcpy(output.data() + fill, window, produced);
            fill += produced;
        }
        inflateEnd(&stream);
        if (result != Z_STREAM_END || fill != output.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (output != fixture.corpus)
        state.SkipWithError("inflated output differs from the corpus");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.size());
}

void BM_Memcpy(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    Bytes output(fixture.corpus.size());
    for (auto _ : state) {
        std::memcpy(output.data(), fixture.corpus.data(), output.size());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.size());
}

// The integrity record's checksum (XXH3-64, the variant this processor runs) over the container
// alone. Bytes are those of the decoded output, as for the decoder, so the figures compare
// directly.
void BM_PayloadChecksum(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const std::size_t start = 0x50000 + kSeparatorSize;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        CPayloadChecksum checksum;
        checksum.Update(fixture.payload.data() + start, fixture.payload.size() - start);
        sum = checksum.Finish();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fixture.corpus.size());
}

// Hands out the payload as MemorySource does and passes the container's bytes through the
// checksum as they go, in the pieces the decoder asks for: what the installer's file source
// does with a payload that carries a record.
class CheckedMemorySource : public PayloadSource {
public:
    CheckedMemorySource(const Bytes& data, std::size_t checkedFrom)
        : data_(data), checkedFrom_(checkedFrom) {}
    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, data_.size() - offset_);
        std::memcpy(buffer, data_.data() + offset_, count);
        if (offset_ + count > checkedFrom_) {
            const std::size_t skip = offset_ >= checkedFrom_ ? 0 : checkedFrom_ - offset_;
            checksum_.Update(buffer + skip, count - skip);
        }
        offset_ += count;
        return count;
    }
    std::uint64_t Finish() const { return checksum_.Finish(); }

private:
    const Bytes& data_;
    std::size_t checkedFrom_;
    std::size_t offset_ = 0;
    CPayloadChecksum checksum_;
};

// The decode with the checksum taken on the way, as the installer does it.
void BM_PayloadDecodeVerified(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const std::size_t start = 0x50000 + kSeparatorSize;
    CPayloadChecksum expected;
    expected.Update(fixture.payload.data() + start, fixture.payload.size() - start);
    Bytes output(fixture.corpus.size());
    for (auto _ : state) {
        CheckedMemorySource source(fixture.payload, start);
        BufferSink sink(output);
        if (DecodePayload(source, sink) != PayloadStatus::Decoded || sink.Fill() != output.size())
            state.SkipWithError("payload did not decode");
        if (source.Finish() != expected.Finish())
            state.SkipWithError("checksum differs");
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.size());
}

// Not a target, for the record: how long the builder spends encoding.
void BM_PayloadEncode(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    for (auto _ : state) {
        Bytes container = EncodeContainer(fixture.corpus.data(), fixture.corpus.size());
        benchmark::DoNotOptimize(container.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fixture.corpus.size());
}

BENCHMARK(BM_PayloadDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayloadChecksum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayloadDecodeVerified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateWindowed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayloadEncode)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
