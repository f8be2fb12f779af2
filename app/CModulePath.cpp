#include "app/CModulePath.h"

#include "text/TextHelpers.h"
#include "text/WideText.h"

#include <cstring>
#include <new>
#include <vector>

CModulePath::CModulePath() : CModulePath(::GetCommandLineW(), CurrentDirectory) {}

CModulePath::CModulePath(const wchar_t* commandLine, DirectoryQuery query) {
    try {
        // The program part is cut off by the rule that Parse applies (a quoted part up to and
        // with its closing quote, or up to the first space), which gives the same parse in
        // UTF-16 as in Shift-JIS: neither a quote nor a space is ever part of another character.
        // An argument that Shift-JIS cannot hold then does not make the program unknown.
        const std::wstring line = commandLine != nullptr ? commandLine : L"";
        std::size_t end;
        if (!line.empty() && line[0] == L'"') {
            end = line.find(L'"', 1);
            end = end == std::wstring::npos ? line.size() : end + 1;
        } else {
            end = line.find(L' ');
            end = end == std::wstring::npos ? line.size() : end;
        }
        std::string program;
        if (!ShiftJisFromWide(line.c_str(), end, program))
            return;
        Parse(program.c_str(), query);
    } catch (const std::bad_alloc&) {
        valid_ = false;
    }
}

DWORD WINAPI CModulePath::CurrentDirectory(DWORD size, LPSTR buffer) {
    try {
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        if (needed == 0)
            return 0;
        std::vector<wchar_t> wide(needed);
        const DWORD length = ::GetCurrentDirectoryW(needed, wide.data());
        if (length == 0 || length >= needed)
            return 0;
        std::string directory;
        if (!ShiftJisFromWide(wide.data(), length, directory)) {
            ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        if (size <= directory.size())
            return static_cast<DWORD>(directory.size() + 1);
        std::memcpy(buffer, directory.c_str(), directory.size() + 1);
        return static_cast<DWORD>(directory.size());
    } catch (const std::bad_alloc&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

CModulePath::CModulePath(const char* commandLine, DirectoryQuery query) {
    try {
        Parse(commandLine != nullptr ? commandLine : "", query);
    } catch (const std::bad_alloc&) {
        valid_ = false;
    }
}

const char* CModulePath::GetFolder() const { return valid_ ? folder_.c_str() : nullptr; }

const char* CModulePath::GetFileName() const { return valid_ ? fileName_.c_str() : nullptr; }

void CModulePath::Parse(const char* commandLine, DirectoryQuery query) {
    const std::string line = commandLine;

    // The program part: between a leading double quote and the next one (the rest of the line
    // when there is no closing quote), or up to the first space. Tabs do not end it.
    std::string program;
    if (!line.empty() && line[0] == '"') {
        std::size_t closing = MbsFindChar(line, '"', 1);
        program = line.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
    } else {
        program = line.substr(0, MbsFindChar(line, ' '));
    }

    std::size_t lastBackslash = MbsFindLastChar(program, '\\');
    if (lastBackslash != std::string::npos) {
        fileName_ = program.substr(lastBackslash + 1);
        std::size_t quote = MbsFindLastChar(fileName_, '"');
        if (quote != std::string::npos)
            fileName_.erase(quote);
        folder_ = program.substr(0, lastBackslash);
        valid_ = true;
        return;
    }

    fileName_ = program;
    char probe[1] = {};
    DWORD needed = query(1, probe);
    if (needed == 0)
        return;
    std::vector<char> directory(needed + 1);
    DWORD length = query(static_cast<DWORD>(directory.size()), directory.data());
    if (length == 0 || length >= directory.size())
        return;
    folder_.assign(directory.data(), length);
    valid_ = true;
}
