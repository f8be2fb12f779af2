// The Japanese texts of the install engine's error codes.
#pragma once

#include <windows.h>

// The text of an engine error code from 1 to 17, or null for any other value (0 means that
// nothing has failed).
const char* EngineErrorText(WORD code);
