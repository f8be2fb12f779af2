// QuendoCore.dll: the demo application's library. Quendo.exe imports it at load time, so the
// program does not start without it beside it: the installed files depend on one another the way
// a real application's do.
#pragma once

#include <windows.h>

#if defined(QUENDOCORE_BUILD)
#define QUENDOCORE_API extern "C" __declspec(dllexport)
#else
#define QUENDOCORE_API extern "C" __declspec(dllimport)
#endif

// The library's version as a Shift-JIS text, such as "1.0.0".
QUENDOCORE_API const char* QuendoCoreVersion();

// Draws the Japanese greeting and the library's version, centred in area.
QUENDOCORE_API void QuendoCoreDrawGreeting(HDC dc, const RECT* area);
