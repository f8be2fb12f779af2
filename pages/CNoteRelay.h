// Stands between the install engine and the status page, on the worker's thread.
//
// The engine sends each note and waits until it has been handled. Sent straight to the page,
// that wait covers the page's update of its log, and under Wine an edit control takes tens of
// milliseconds to take a line and paint it: far longer than writing a file. The relay is the
// engine's notify window instead. It copies each note and posts the copy to the page, so the
// worker goes on at once while the page updates its log at its own pace. The end messages
// (completed, failed) go on as sends: the page first takes every note posted before them, and
// it holds the worker in the send while its end box is open.
//
// Only a window that says it takes posted notes (it answers kQueryMessage with
// kPostedNoteMessage) is relayed to; any other gets the engine's messages straight, as before.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

#include <string>

class CNoteRelay {
public:
    // A note on its way to the page: its address travels as lParam of kPostedNoteMessage, and
    // the window that receives it owns it (delete) from then on.
    struct PostedNote {
        std::string operation;
        std::string path;
    };
    static constexpr UINT kPostedNoteMessage = WM_APP + 101;
    // Sent to the target when the relay is made.
    static constexpr UINT kQueryMessage = WM_APP + 102;

    // target and message: the notify window and message the engine would otherwise be given.
    // Asks the target (a send: its thread must be taking messages) whether it takes posted
    // notes, and if so makes the relay's own window on the calling thread.
    CNoteRelay(HWND target, UINT message);
    CNoteRelay(const CNoteRelay&) = delete;
    CNoteRelay& operator=(const CNoteRelay&) = delete;

    // The window to give the engine: the relay's, or the target itself when the target takes
    // no posted notes or the relay's window could not be made. Messages to the relay's window
    // must come from the thread that made the relay.
    HWND GetWindow() const { return window_ ? window_.Get() : target_; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    bool Post(LPARAM notice) const;

    HWND target_;
    UINT message_;
    UniqueWindow window_;
};
