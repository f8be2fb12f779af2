// The folder and file name of the running executable, taken from the program part of the
// process command line. The installer carries its payload in its own file and finds it this way.
#pragma once

#include <windows.h>

#include <string>

class CModulePath {
public:
    // GetCurrentDirectoryA's shape: fills buffer (size bytes) and returns the length, or the
    // size needed when the buffer is too small, or 0 on failure.
    using DirectoryQuery = DWORD(WINAPI*)(DWORD size, LPSTR buffer);

    // Parses GetCommandLineA at once. Never fails outright: a failure leaves the object invalid.
    CModulePath();
    // The same parse over a given command line, with the current directory read through query.
    CModulePath(const char* commandLine, DirectoryQuery query);
    virtual ~CModulePath() = default;

    // The folder, never with a trailing backslash of its own (a file at a drive root gives C:);
    // when it comes from the current directory it is taken exactly as the system reports it.
    // Null when the object is invalid.
    const char* GetFolder() const;
    // Null when the object is invalid.
    const char* GetFileName() const;

private:
    void Parse(const char* commandLine, DirectoryQuery query);

    bool valid_ = false;
    std::string folder_;
    std::string fileName_;
};
