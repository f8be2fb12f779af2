#include "uninstaller/CSelfRemover.h"

#include "fileops/CPrivateTempFolder.h"
#include "fileops/PlatformPaths.h"
#include "text/TextHelpers.h"
#include "text/WideText.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// How long the copy waits for Purgo to end, and then tries to delete its file: the loader may
// still hold the image a moment after the process has been signalled.
constexpr DWORD kWaitForPurgo = 60000;
constexpr int kDeleteAttempts = 50;
constexpr DWORD kDeletePause = 100;
// The instructions are a few paths; anything far longer is not Purgo's.
constexpr std::size_t kMaxInstructions = 64 << 10;

// The instructions, Shift-JIS lines ending in LF:
//   Quendo self-removal 1
//   P <Purgo's process handle, as the copy inherited it>
//   K <the handle that keeps the copy's own file, as the copy inherited it>
//   T <the copy's own private folder>
//   F <Purgo's file>
//   D <a folder>                 any number, removed in this order
//   End
const char kFirstLine[] = "Quendo self-removal 2";

std::string HandleText(HANDLE handle) {
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(handle)));
}

bool ParseHandle(const std::string& text, HANDLE& handle) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0')
        return false;
    handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
    return true;
}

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

// The attribute list that lets the copy inherit exactly these handles.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        memory_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_.data());
        ready_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
                 ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                             handles_.data(), handles_.size() * sizeof(HANDLE),
                                             nullptr, nullptr);
    }
    ~InheritedHandles() {
        if (list_ != nullptr && !memory_.empty())
            ::DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    bool Ready() const { return ready_; }
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> memory_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ready_ = false;
};

bool WriteAll(HANDLE pipe, const std::string& text) {
    DWORD written = 0;
    return ::WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// Everything the parent writes, until it closes the pipe (or ends).
std::string ReadAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (text.size() < kMaxInstructions &&
           ::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// The copy's last step. Its own file cannot be deleted while it runs, but it can be renamed: it
// moves, through the handle that keeps it, out of its private folder into the folder above
// (under the folder's random name), so that the folder, now empty, goes at once. The file itself
// goes when that handle closes, as the copy ends. Should the move fail, the empty folder stays.
// The handle stays open: it is what deletes the file.
void LeaveOwnFolder(HANDLE keeper, const std::string& folder) {
    const std::size_t backslash = MbsFindLastChar(folder, '\\');
    if (backslash == std::string::npos || backslash + 1 >= folder.size())
        return;
    const std::wstring target = WideFromShiftJis(folder + ".exe");
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    if (::SetFileInformationByHandle(keeper, FileRenameInfo, rename,
                                     static_cast<DWORD>(buffer.size())))
        RemoveThroughHandle(folder, true);
}

} // namespace

bool CSelfRemover::Start(const std::string& ownPath) {
    // A folder of its own (under %SystemRoot%\Temp when elevated), which no other account can
    // open, list or add a DLL to: the copy runs from there.
    CPrivateTempFolder folder;
    std::string copyPath;
    if (!folder.Create())
        return false;
    UniqueFile writer(folder.CreateFileIn("Purgo.exe", GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          FILE_ATTRIBUTE_NORMAL, copyPath));
    if (!writer)
        return false;
    // The keeper comes from the writer's handle, not from the name, so the file is never without
    // an owner that deletes it: closing both (any failure below) deletes it, and the folder then
    // goes with its object. It shares no deleting: the copy cannot be renamed or replaced while
    // it exists, and the copy inherits it.
    UniqueFile keeper(::ReOpenFile(writer.Get(), DELETE | GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_DELETE_ON_CLOSE));
    if (!keeper || !::SetHandleInformation(keeper.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return false;
    const bool copied = CopyInto(writer.Get(), ownPath);
    // The loader opens the image without sharing writing: the writer must be closed first.
    writer.Reset();
    if (!copied)
        return false;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE rawRead = nullptr;
    HANDLE rawWrite = nullptr;
    if (!::CreatePipe(&rawRead, &rawWrite, &inherit, 0))
        return false;
    UniqueKernelHandle readEnd(rawRead);
    UniqueKernelHandle writeEnd(rawWrite);
    // The end that stays here is not the copy's to inherit.
    ::SetHandleInformation(writeEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    HANDLE rawSelf = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                           &rawSelf, SYNCHRONIZE, TRUE, 0))
        return false;
    UniqueKernelHandle self(rawSelf);

    InheritedHandles handles({readEnd.Get(), self.Get(), keeper.Get()});
    if (!handles.Ready())
        return false;
    std::wstring commandLine = WideFromShiftJis("\"" + copyPath + "\" " + FinishOption() + " " +
                                                HandleText(readEnd.Get()));
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = handles.List();
    PROCESS_INFORMATION process = {};
    // The copy's current folder is System32, not the installation folder: it must hold no
    // handle there.
    std::string systemFolder;
    SystemFolderPath(systemFolder);
    const std::wstring wideSystemFolder = WideFromShiftJis(systemFolder);
    if (!::CreateProcessW(WideFromShiftJis(copyPath).c_str(), &commandLine[0], nullptr, nullptr,
                          TRUE, CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                          wideSystemFolder.empty() ? nullptr : wideSystemFolder.c_str(),
                          &startup.StartupInfo, &process))
        return false;
    UniqueKernelHandle thread(process.hThread);
    UniqueKernelHandle child(process.hProcess);
    // From here the folder is the copy's to remove.
    folder.Keep();
    // The keeper here and the pipe's read end close now; the copy's own keep the file and the
    // pipe, which then ends when Purgo closes its end (or ends).
    pipe_ = std::move(writeEnd);
    parentForCopy_ = std::move(self);
    return WriteAll(pipe_.Get(), std::string(kFirstLine) + "\nP " +
                                     HandleText(parentForCopy_.Get()) + "\nK " +
                                     HandleText(keeper.Get()) + "\nT " + folder.GetPath() + "\n");
}

bool CSelfRemover::HandOver(const std::string& file, const std::vector<std::string>& folders) {
    if (!pipe_)
        return false;
    std::string text = "F " + file + "\n";
    for (const std::string& folder : folders)
        text += "D " + folder + "\n";
    text += "End\n";
    const bool written = WriteAll(pipe_.Get(), text);
    pipe_.Reset();
    return written;
}

int CSelfRemover::Finish(const std::string& pipeHandleText) {
    HANDLE rawPipe = nullptr;
    if (!ParseHandle(pipeHandleText, rawPipe))
        return 1;
    UniqueKernelHandle pipe(rawPipe);
    const std::string text = ReadAll(pipe.Get());
    // Whole lines, the first and the last as written, one process handle, one file.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The lines Start wrote: the copy's own handles and folder, which it leaves in any case.
    HANDLE rawPurgo = nullptr;
    HANDLE keeper = nullptr;
    if (lines.size() < 4 || lines[0] != kFirstLine || lines[1].compare(0, 2, "P ") != 0 ||
        lines[2].compare(0, 2, "K ") != 0 || lines[3].compare(0, 2, "T ") != 0 ||
        !ParseHandle(lines[1].substr(2), rawPurgo) || !ParseHandle(lines[2].substr(2), keeper))
        return 1;
    UniqueKernelHandle purgo(rawPurgo);
    const std::string ownFolder = lines[3].substr(2);
    // Then HandOver's: whole lines, the last as written, one file, any number of folders.
    const bool handedOver = start == text.size() && lines.size() >= 6 &&
                            lines.back() == "End" && lines[4].compare(0, 2, "F ") == 0;
    std::vector<std::string> folders;
    for (std::size_t i = 5; handedOver && i + 1 < lines.size(); ++i) {
        if (lines[i].compare(0, 2, "D ") != 0) {
            LeaveOwnFolder(keeper, ownFolder);
            return 1;
        }
        folders.push_back(lines[i].substr(2));
    }
    if (!handedOver) {
        LeaveOwnFolder(keeper, ownFolder);
        return 1;
    }
    const std::string file = lines[4].substr(2);

    ::WaitForSingleObject(purgo.Get(), kWaitForPurgo);
    bool deleted = false;
    for (int attempt = 0; attempt < kDeleteAttempts && !deleted; ++attempt) {
        deleted = RemoveThroughHandle(file, false) || IsGone(file);
        if (!deleted)
            ::Sleep(kDeletePause);
    }
    // Removing a folder removes an empty one only: a file that came in meanwhile keeps it, and
    // the folders above it.
    bool foldersGone = true;
    for (const std::string& folder : folders) {
        if (!RemoveThroughHandle(folder, true)) {
            foldersGone = false;
            break;
        }
    }
    LeaveOwnFolder(keeper, ownFolder);
    return deleted && foldersGone ? 0 : 1;
}
