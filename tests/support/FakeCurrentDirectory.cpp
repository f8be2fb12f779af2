/*
 * Answers a current-directory query from one global string.
 */
#include "support/FakeCurrentDirectory.h"

#include <cstring>

const char* g_currentDirectory = nullptr;

DWORD WINAPI FakeCurrentDirectory(DWORD size, LPSTR buffer) {
    if (g_currentDirectory == nullptr)
        return 0;
    const DWORD length = static_cast<DWORD>(std::strlen(g_currentDirectory));
    // A size equal to the length leaves no room for the terminator: four characters need 5.
    if (size <= length)
        return length + 1;
    std::memcpy(buffer, g_currentDirectory, length + 1);
    return length;
}
