/*
 * Computes a checksum piece by piece through a set of functions picked for the processor when the
 * object is made, with the running value kept in state_ between calls.
 */
#include "CPayloadChecksum.h"

namespace {

const PayloadHashFunctions& Fastest() {
#if defined(__i386__) || defined(__x86_64__)
    // Tells also whether the system saves the AVX registers (XGETBV), not only the processor.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return GetPayloadHashAvx2();
#if defined(__i386__)
    if (__builtin_cpu_supports("sse2"))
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
    // An empty piece never reaches the update function, so data may be null when size is 0.
    if (size > 0)
        functions_->update(state_, data, size);
}

std::uint64_t CPayloadChecksum::Finish() const {
    return functions_->digest(state_);
}
