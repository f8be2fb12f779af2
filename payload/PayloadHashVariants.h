// The integrity record's hash, XXH3 (64 bits) from the xxHash library, compiled once per
// instruction set: the library chooses its vector code when it is compiled, and the installer
// must run on every processor its Windows runs on. CPayloadChecksum picks the fastest variant
// that the processor and the system support. All variants give the same values and share the
// library's state layout.
#pragma once

#include <cstddef>
#include <cstdint>

// Large enough for the library's streaming state (checked where it is compiled).
constexpr std::size_t kPayloadHashStateSize = 640;
constexpr std::size_t kPayloadHashStateAlignment = 64;

struct PayloadHashFunctions {
    const char* name;
    void (*reset)(void* state);
    void (*update)(void* state, const unsigned char* data, std::size_t size);
    std::uint64_t (*digest)(const void* state);
};

// Compiled for the architecture's baseline: plain integer code on i686, SSE2 on x86_64.
const PayloadHashFunctions& GetPayloadHashBaseline();
#if defined(__i386__) || defined(__x86_64__)
#if defined(__i386__)
const PayloadHashFunctions& GetPayloadHashSse2();
#endif
const PayloadHashFunctions& GetPayloadHashAvx2();
#endif
