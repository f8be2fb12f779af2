/*
 * Builds the Avx2 hash variant; on other architectures it compiles to nothing.
 */
#if defined(__i386__) || defined(__x86_64__)
#define PAYLOAD_HASH_VARIANT Avx2
#include "payload/PayloadHashVariant.inc"
#endif
