// The compressed payload container ("MCF"): block-wise pair coding. Platform-free.
#pragma once

#include <cstddef>

constexpr std::size_t kSeparatorSize = 16;

// Fills out with the 16 separator bytes that stand between the installer's image and its
// payload. The text is put together at run time: no executable may hold it contiguously.
void GetPayloadSeparator(unsigned char out[kSeparatorSize]);
