// A current-directory query for CModulePath that reports what the test chooses.
#pragma once

#include <windows.h>

// What FakeCurrentDirectory reports; null makes it fail.
extern const char* g_currentDirectory;

// Behaves as GetCurrentDirectoryA: the length without terminator when the buffer is big enough,
// otherwise the size needed including the terminator; 0 on failure.
DWORD WINAPI FakeCurrentDirectory(DWORD size, LPSTR buffer);
