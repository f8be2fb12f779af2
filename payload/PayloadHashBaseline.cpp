// Builds the Baseline hash variant, unguarded, for every architecture.
#define PAYLOAD_HASH_VARIANT Baseline
#include "payload/PayloadHashVariant.inc"
