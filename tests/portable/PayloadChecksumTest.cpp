// The integrity record's checksum: every compiled variant that this processor runs gives the
// library's own XXH3-64 values, however the data is cut into pieces. The expected values were
// computed with Debian's libxxhash (XXH3_64bits) over the same pseudo-random bytes.
#include "payload/CPayloadChecksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> Pattern(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = 1;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

struct Vector {
    std::size_t size;
    std::uint64_t hash;
};

// Lengths on both sides of the library's internal boundaries (short inputs, 128 and 240 bytes,
// its 256-byte stripe buffer and 1024-byte blocks).
constexpr Vector kVectors[] = {
    {0, 0x2d06800538d394c2ull},     {1, 0xe5e62017e96f839cull},    {3, 0xd3bcc83c6f14e70full},
    {4, 0xc7f159f34b126cb4ull},     {8, 0x0f25a2a1cc43dda2ull},    {9, 0x1e3be9699baa50cfull},
    {16, 0x9ec324145cea1dcbull},    {17, 0x48f3651d7436310aull},   {128, 0x5d813d42c0005ea8ull},
    {129, 0xc61639b552225575ull},   {240, 0x7d85b8d4f8b10c82ull},  {241, 0x5c56141c894cd97eull},
    {1024, 0x0551dea22e104ea8ull},  {4096, 0x869423345af97371ull}, {65549, 0xaea0dcadc495dd6full},
};

std::vector<const PayloadHashFunctions*> RunnableVariants() {
    std::vector<const PayloadHashFunctions*> variants = {&GetPayloadHashBaseline()};
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
#if defined(__i386__)
    if (__builtin_cpu_supports("sse2"))
        variants.push_back(&GetPayloadHashSse2());
#endif
    if (__builtin_cpu_supports("avx2"))
        variants.push_back(&GetPayloadHashAvx2());
#endif
    return variants;
}

TEST(PayloadChecksumTest, EveryVariantGivesTheLibraryValuesInAnyPieces) {
    const std::vector<unsigned char> data = Pattern(65549);
    for (const PayloadHashFunctions* variant : RunnableVariants()) {
        for (const Vector& v : kVectors) {
            for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7},
                                      std::size_t{255}, std::size_t{4096}}) {
                CPayloadChecksum checksum(*variant);
                if (piece == 0) {
                    checksum.Update(data.data(), v.size);
                } else {
                    for (std::size_t at = 0; at < v.size; at += piece)
                        checksum.Update(data.data() + at, std::min(piece, v.size - at));
                }
                EXPECT_EQ(checksum.Finish(), v.hash)
                    << variant->name << ", " << v.size << " bytes in pieces of " << piece;
            }
        }
    }
}

TEST(PayloadChecksumTest, TakesTheFastestVariantThatTheProcessorRuns) {
    // The compiler's own reading of the processor (above) and the checksum's agree.
    EXPECT_STREQ(CPayloadChecksum().GetVariantName(), RunnableVariants().back()->name);
}

TEST(PayloadChecksumTest, ChosenVariantStartsAfreshOnReset) {
    const std::vector<unsigned char> data = Pattern(4096);
    CPayloadChecksum checksum;
    checksum.Update(data.data(), 1000);
    checksum.Reset();
    checksum.Update(data.data(), data.size());
    EXPECT_EQ(checksum.Finish(), 0x869423345af97371ull) << checksum.GetVariantName();
    // Finish leaves the state as it was: more data continues the same sum.
    CPayloadChecksum whole;
    whole.Update(data.data(), 1024);
    (void)whole.Finish();
    whole.Update(data.data() + 1024, 3072);
    EXPECT_EQ(whole.Finish(), 0x869423345af97371ull);
}

} // namespace
