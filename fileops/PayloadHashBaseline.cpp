// Compiles the code of PayloadHashVariant.inc with PAYLOAD_HASH_VARIANT set to Baseline.
#define PAYLOAD_HASH_VARIANT Baseline
#include "fileops/PayloadHashVariant.inc"
