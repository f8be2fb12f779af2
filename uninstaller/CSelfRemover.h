// Removes Purgo's own file, and the installation folder that holds it (with the folders the
// installation made above it), after Purgo has ended.
//
// A running program's file cannot be deleted on Windows (nor under Wine: DeleteFileW gives
// ERROR_ACCESS_DENIED), and Purgo runs from the folder it removes. So Purgo copies itself into a
// private place and starts the copy before it removes anything; the copy waits until Purgo has
// ended and then removes what Purgo handed it. Should the copy not start, Purgo removes nothing
// and says so, and can be run again.
//
// The copy takes what it removes only from its parent, through an inherited pipe, never from
// its command line: the line names only the pipe's handle, which means nothing to a process that
// did not inherit it, so "Purgo.exe /Finish 123" started by anyone else removes nothing. Purgo
// writes the instructions once its own work has succeeded; a pipe closed without them ends the
// copy without removing anything. The copy inherits the pipe, Purgo's process handle and the
// handle that keeps its file, and no other handle.
//
// The copy runs from a private folder (CPrivateTempFolder: under %SystemRoot%\Temp when
// elevated, with a DACL for the running account alone, so no other account can plant a DLL
// beside it) and removes itself in turn: before it starts, its file is opened again through the
// handle that wrote it, with FILE_FLAG_DELETE_ON_CLOSE and without sharing deletion (so nothing
// can rename or replace it), and the copy inherits that handle; the system deletes the file when
// the last handle to it closes, which is when the copy ends. Its last step moves its running
// file, through that handle, out of the private folder, so that the folder goes at once.
// Nothing stays behind, no reboot is needed, and no other program (cmd.exe, a script) is
// involved.
#pragma once

#include "winlib/UniqueHandle.h"

#include <string>
#include <vector>

class CSelfRemover {
public:
    // The option that makes Purgo the copy: "/Finish <pipe handle>".
    static const char* FinishOption() { return "/Finish"; }

    CSelfRemover() = default;
    CSelfRemover(const CSelfRemover&) = delete;
    CSelfRemover& operator=(const CSelfRemover&) = delete;

    // Makes the copy of ownPath and starts it, waiting for instructions; false when it cannot
    // be made or started (then nothing of it stays).
    bool Start(const std::string& ownPath);
    // Hands the copy the file to delete and the folders to remove, in this order, once this
    // process has ended (each folder only when empty; the first that stays ends the work).
    // Without this call the copy ends with nothing removed when the pipe closes.
    bool HandOver(const std::string& file, const std::vector<std::string>& folders);

    // The copy's work. Returns 0 when everything handed over is gone.
    static int Finish(const std::string& pipeHandleText);

private:
    UniqueKernelHandle pipe_;
    UniqueKernelHandle parentForCopy_; // this process, as the copy inherits it
};
