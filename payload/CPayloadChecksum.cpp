#include "CPayloadChecksum.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__i386__) || defined(__x86_64__)
// What the processor offers and the system supports, read straight from CPUID and XGETBV: the
// compiler's own __builtin_cpu_supports brings a 5 KB table of every processor model with it.
struct ProcessorFeatures {
    bool sse2 = false;
    bool avx2 = false;
};

ProcessorFeatures ReadProcessorFeatures() {
    ProcessorFeatures features;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return features;
    features.sse2 = (edx & bit_SSE2) != 0;
    // AVX registers are usable only when the system saves them on a thread switch (OSXSAVE,
    // then XCR0's SSE and AVX state bits).
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0)
        return features;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 0x6) != 0x6)
        return features;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        features.avx2 = (ebx & bit_AVX2) != 0;
    return features;
}
#endif

const PayloadHashFunctions& Fastest() {
#if defined(__i386__) || defined(__x86_64__)
    const ProcessorFeatures features = ReadProcessorFeatures();
    if (features.avx2)
        return GetPayloadHashAvx2();
#if defined(__i386__)
    if (features.sse2)
        return GetPayloadHashSse2();
#endif
#endif
    return GetPayloadHashBaseline();
}

} // namespace

CPayloadChecksum::CPayloadChecksum() : CPayloadChecksum(Fastest()) {}

CPayloadChecksum::CPayloadChecksum(const PayloadHashFunctions& functions)
    : functions_(&functions) {
    Reset();
}

void CPayloadChecksum::Reset() {
    functions_->reset(state_);
}

void CPayloadChecksum::Update(const unsigned char* data, std::size_t size) {
    if (size > 0)
        functions_->update(state_, data, size);
}

std::uint64_t CPayloadChecksum::Finish() const {
    return functions_->digest(state_);
}
