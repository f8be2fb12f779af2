// A real window for tests that records every notify message it receives, as the install status
// page would: for a file-operation note (wParam 1) it copies the two texts of the
// OperationNotice, for a failure (wParam 3) the text at lParam, for completion (wParam 2) and
// any other wParam just the code. The texts are copied during the send because they belong to
// the sender.
//
// The window is a hidden top-level window of the thread that makes the recorder. Notes sent from
// that thread arrive at once; notes sent from another thread arrive only while this thread pumps
// messages (PumpUntilSignalled).
#pragma once

#include "engine/InstallNotify.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct NoteRecord {
    WPARAM code = 0;
    // wParam 1: the notice's texts, "<null>" for a null pointer (which a sender must never send).
    std::string operation;
    std::string path;
    // wParam 3: the text at lParam.
    std::string text;
    // The sender ran on another thread than the window's (InSendMessage).
    bool sentFromOtherThread = false;
};

class NoteRecorder {
public:
    explicit NoteRecorder(UINT message = WM_INSTALL_NOTIFY);
    ~NoteRecorder();
    NoteRecorder(const NoteRecorder&) = delete;
    NoteRecorder& operator=(const NoteRecorder&) = delete;

    HWND Window() const { return window_; }
    UINT Message() const { return message_; }
    const std::vector<NoteRecord>& Records() const { return records_; }
    void Clear() { records_.clear(); }

    // What the window procedure returns for each recorded message, for senders that pass the
    // result of the send on.
    void SetReply(LRESULT reply) { reply_ = reply; }
    // Called with each record as it is made, while the sender waits: for looking at the disk at
    // the moment of a note.
    void SetObserver(std::function<void(const NoteRecord&)> observer) {
        observer_ = std::move(observer);
    }

    // The records in one line each, for comparing whole sequences:
    //   wParam 1: "<operation> <path>"   wParam 2: "Done"   wParam 3: "Failed <text>"
    //   other wParam n: "Code <n>"
    std::vector<std::string> Lines() const;
    // Lines() of the wParam 1 records whose operation is one of the given names (all when empty).
    std::vector<std::string> Lines(const std::vector<std::string>& operations) const;

    // Dispatches this thread's messages until the handle is signalled or the timeout passes;
    // true when it was signalled. For senders on another thread, such as an install worker.
    bool PumpUntilSignalled(HANDLE handle, DWORD timeoutMilliseconds);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    void Record(WPARAM wParam, LPARAM lParam);

    UINT message_;
    HWND window_ = nullptr;
    LRESULT reply_ = 0;
    std::function<void(const NoteRecord&)> observer_;
    std::vector<NoteRecord> records_;
};
