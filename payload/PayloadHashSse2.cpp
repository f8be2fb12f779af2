// Only i686 needs it: SSE2 is the x86_64 baseline.
#if defined(__i386__)
#define PAYLOAD_HASH_VARIANT Sse2
#include "payload/PayloadHashVariant.inc"
#endif
