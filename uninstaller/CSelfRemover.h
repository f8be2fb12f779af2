// Removes Purgo's own file, and the installation folder that holds it, after Purgo has ended.
//
// A running program's file cannot be deleted on Windows (nor under Wine: DeleteFileA gives
// ERROR_ACCESS_DENIED), and Purgo runs from the folder it removes. So at its end Purgo copies
// itself into the temporary folder and starts the copy, which waits until Purgo has ended and
// then deletes Purgo's file and removes the (then empty) folder. The copy removes itself in
// turn: it is made with a DACL for the running account only and is opened, before it starts,
// with FILE_FLAG_DELETE_ON_CLOSE by a handle that the copy inherits; the system deletes the file
// when the last handle to it closes, which is when the copy ends. Nothing stays in TEMP, no
// reboot is needed, and no other program (cmd.exe, a script) is involved.
//
// The handle that writes the copy shares no writing, so the copy cannot be changed while it is
// written; the delete-on-close handle is opened before the writing handle is closed (sharing
// writing with it, as it must), and the DACL keeps other accounts out of that moment.
#pragma once

#include <string>

class CSelfRemover {
public:
    // The option that makes Purgo the copy: "/Finish <process handle> <file> [<folder>]".
    static const char* FinishOption() { return "/Finish"; }

    // Starts the copy; false when it cannot be made or started (then nothing stays in TEMP).
    static bool Start(const std::string& ownPath, const std::string& file,
                      const std::string& folder);
    // The copy's work: waits for the process behind handleText to end, then deletes file and
    // removes folder (when not ""). Returns 0 when both are gone.
    static int Finish(const std::string& handleText, const std::string& file,
                      const std::string& folder);
};
