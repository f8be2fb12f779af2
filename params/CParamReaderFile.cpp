#include "params/CParamReader.h"

#include "fileops/PlatformPaths.h"

#include <windows.h>

// Reading the record's file; its text is parsed in CParamReader.cpp.

namespace {

// An uninstall record is a few hundred bytes; a file far beyond that is not one.
constexpr DWORD kMaxFileSize = 1 << 20;

} // namespace

bool CParamReader::Load(const std::string& path) {
    return ReadWholeFile(path, kMaxFileSize, text_);
}
