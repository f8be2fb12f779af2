// The folder and file name of the running executable, taken from the program part of the
// process command line. The installer carries its payload in its own file and finds it this way.
// Folder and file name are Shift-JIS whatever the system's code page.
#pragma once

#include <windows.h>

#include <string>

class CModulePath {
public:
    // GetCurrentDirectoryA's shape, in Shift-JIS: fills buffer (size bytes) and returns the
    // length, or the size needed when the buffer is too small, or 0 on failure.
    using DirectoryQuery = DWORD(WINAPI*)(DWORD size, LPSTR buffer);

    // Parses GetCommandLineW at once, with the current directory from CurrentDirectory. Never
    // fails outright: a failure leaves the object invalid.
    CModulePath();
    // The same parse over a given Shift-JIS command line, with the current directory read
    // through query.
    CModulePath(const char* commandLine, DirectoryQuery query);
    // The same over a UTF-16 command line: its program part is taken in Shift-JIS and parsed as
    // above. Only the program part must have a Shift-JIS form (the object is invalid when it has
    // none); the arguments are never read.
    CModulePath(const wchar_t* commandLine, DirectoryQuery query);

    // A DirectoryQuery over GetCurrentDirectoryW. Fails (0) when the directory has no Shift-JIS
    // form.
    static DWORD WINAPI CurrentDirectory(DWORD size, LPSTR buffer);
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
