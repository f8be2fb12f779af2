#include "CPayloadChecksum.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
// Exported by ntdll on every Windows since NT 4 and by Wine, but declared in no SDK header.
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);
#else
#include <zlib.h>
#endif

namespace {

// Both interfaces count in 32-bit signed or unsigned lengths.
constexpr std::size_t kLargestStep = 1u << 30;

} // namespace

void CPayloadChecksum::Update(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t step = std::min(size, kLargestStep);
#if defined(_WIN32)
        crc_ = RtlComputeCrc32(crc_, data, static_cast<INT>(step));
#else
        crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(step)));
#endif
        data += step;
        size -= step;
    }
}
