#include "uninstaller/CSelfRemover.h"

#include "fileops/CPrivateTempFolder.h"
#include "fileops/PlatformPaths.h"
#include "text/WideText.h"
#include "winlib/UniqueHandle.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// How long the copy waits for Purgo to end, and then tries to delete its file: the loader may
// still hold the image a moment after the process has been signalled.
constexpr DWORD kWaitForPurgo = 60000;
constexpr int kDeleteAttempts = 50;
constexpr DWORD kDeletePause = 100;

bool CopyInto(HANDLE target, const std::string& source) {
    UniqueFile input(CreateFileAt(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL));
    if (!input)
        return false;
    std::vector<char> buffer(64 << 10);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(input.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                        nullptr))
            return false;
        if (got == 0)
            return true;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), got, &written, nullptr) || written != got)
            return false;
    }
}

} // namespace

bool CSelfRemover::Start(const std::string& ownPath, const std::string& file,
                         const std::string& folder) {
    std::string copyPath;
    UniqueFile writer(CPrivateTempFolder::CreatePrivateFile("Purgo-", ".exe", copyPath));
    if (!writer)
        return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    // Opened before the writer closes, so the file is never without an owner that deletes it.
    UniqueFile keeper(CreateFileAt(copyPath, DELETE | GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                   OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE));
    if (!keeper) {
        writer.Reset();
        DeleteFileAt(copyPath);
        return false;
    }
    const bool copied = CopyInto(writer.Get(), ownPath);
    // The loader opens the image without sharing writing: the writer must be closed first.
    writer.Reset();
    if (!copied)
        return false;

    HANDLE rawSelf = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                           &rawSelf, SYNCHRONIZE, TRUE, 0))
        return false;
    UniqueKernelHandle self(rawSelf);
    char handleText[32];
    std::snprintf(handleText, sizeof handleText, "%llu",
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(self.Get())));
    std::string commandLine = "\"" + copyPath + "\" " + FinishOption() + " " + handleText +
                              " \"" + file + "\"";
    if (!folder.empty())
        commandLine += " \"" + folder + "\"";
    std::wstring mutableLine = WideFromShiftJis(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The copy's folder is TEMP, not the installation folder: it must hold no handle there.
    std::string systemFolder;
    SystemFolderPath(systemFolder);
    const std::wstring wideSystemFolder = WideFromShiftJis(systemFolder);
    if (!::CreateProcessW(WideFromShiftJis(copyPath).c_str(), &mutableLine[0], nullptr, nullptr,
                          TRUE, CREATE_NO_WINDOW, nullptr,
                          wideSystemFolder.empty() ? nullptr : wideSystemFolder.c_str(), &startup,
                          &process))
        return false;
    UniqueKernelHandle thread(process.hThread);
    UniqueKernelHandle child(process.hProcess);
    // The keeper's copy in this process closes when Purgo ends; the copy's own keeps the file
    // until the copy ends.
    return true;
}

int CSelfRemover::Finish(const std::string& handleText, const std::string& file,
                         const std::string& folder) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(handleText.c_str(), &end, 10);
    if (end == handleText.c_str() || *end != '\0')
        return 1;
    UniqueKernelHandle purgo(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)));
    ::WaitForSingleObject(purgo.Get(), kWaitForPurgo);
    bool deleted = false;
    for (int attempt = 0; attempt < kDeleteAttempts && !deleted; ++attempt) {
        deleted = DeleteFileAt(file) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
        if (!deleted)
            ::Sleep(kDeletePause);
    }
    // Removing a folder removes an empty one only: a file that came in meanwhile keeps it.
    const bool folderGone = folder.empty() || RemoveFolderAt(folder);
    return deleted && folderGone ? 0 : 1;
}
