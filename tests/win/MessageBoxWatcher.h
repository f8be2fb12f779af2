// Closes the message boxes that the code under test shows, and remembers them.
//
// A background thread looks for top-level dialog windows (#32770) of this process whose
// caption is the one given (the application title for message boxes; a wizard sheet has its
// own caption), records caption, text and icon, and presses OK (or the command given). So a test
// can run code that shows a modal box on its own thread and check afterwards what was shown.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ShownBox {
    std::string caption;
    std::string text;
    HICON icon = nullptr; // compare with LoadIcon(nullptr, IDI_ERROR) and the like
    DWORD threadId = 0;   // the thread that showed it
};

class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(std::string caption, WORD command = IDOK);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<ShownBox> Boxes();

private:
    void Run();
    void CloseBoxes();

    std::string caption_;
    WORD command_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<ShownBox> boxes_;
    std::vector<HWND> closing_;
    std::thread thread_;
};
