// Sources and sinks shared by the fuzzers.
#pragma once

#include "payload/PayloadCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Hands out the bytes of a buffer in reads whose sizes cycle through a list chosen by the
// fuzzer (0 meaning "as much as asked"), the way a pipe or a network file may.
class SplitSource : public PayloadSource {
public:
    SplitSource(const unsigned char* data, std::size_t size, const unsigned char* sizes,
                std::size_t sizeCount)
        : data_(data), size_(size), sizes_(sizes), sizeCount_(sizeCount) {}

    std::size_t Read(unsigned char* buffer, std::size_t size) override {
        std::size_t count = std::min(size, size_ - offset_);
        if (sizeCount_ > 0) {
            const std::size_t limit = sizes_[reads_++ % sizeCount_];
            if (limit != 0)
                count = std::min(count, limit);
        }
        if (count > 0)
            std::memcpy(buffer, data_ + offset_, count);
        offset_ += count;
        return count;
    }

    // The bytes not handed out yet.
    std::size_t Remaining() const { return size_ - offset_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    const unsigned char* sizes_;
    std::size_t sizeCount_;
    std::size_t offset_ = 0;
    std::size_t reads_ = 0;
};

// Collects the decoded bytes and enforces the fixed-memory promise: no run handed to the sink
// is larger than the decoder's 4096-byte output buffer.
class CollectingSink : public PayloadSink {
public:
    void Write(const unsigned char* data, std::size_t size) override {
        if (size > kMaxBlockSize)
            std::abort();
        bytes.insert(bytes.end(), data, data + size);
    }

    std::vector<unsigned char> bytes;
};

inline std::vector<unsigned char> WithSeparator(const unsigned char* data, std::size_t size) {
    std::vector<unsigned char> file(kSeparatorSize);
    GetPayloadSeparator(file.data());
    file.insert(file.end(), data, data + size);
    return file;
}

// A fuzzer's verdict on an input that broke a rule the sanitizers cannot see: abort, naming the
// rule's line, so that libFuzzer keeps the input as a crash.
inline void Require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    if (condition)
        return;
    std::fprintf(stderr, "%s:%d: the input breaks this rule\n", file, line);
    std::abort();
}
