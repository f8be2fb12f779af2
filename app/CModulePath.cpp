#include "app/CModulePath.h"

#include "fileops/TextHelpers.h"

#include <new>
#include <vector>

CModulePath::CModulePath() : CModulePath(::GetCommandLineA(), ::GetCurrentDirectoryA) {}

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
