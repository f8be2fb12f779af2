#include "PayloadCodec.h"

void GetPayloadSeparator(unsigned char out[kSeparatorSize]) {
    // Volatile stores keep the compiler from folding the characters into one 16-byte constant
    // in the image, where the decoder would find it before the real separator.
    volatile unsigned char* target = out;
    for (std::size_t i = 0; i < 4; ++i) {
        target[i] = '=';
        target[12 + i] = '=';
    }
    const char middle[] = {'S', 'e', 'p', 'a', 'r', 'a', 't', 'e'};
    for (std::size_t i = 0; i < sizeof middle; ++i)
        target[4 + i] = static_cast<unsigned char>(middle[i]);
}
