/*
 * Receives notify messages in a real window and keeps each as a record with its own copies of the
 * texts. The constructor hands the object to CreateWindowExA, and the window procedure stores it
 * in the window's user data, then passes messages of the chosen number to Record. Lines turns the
 * records into text, and PumpUntilSignalled keeps the thread dispatching so that sends from other
 * threads get through.
 */
#include "support/NoteRecorder.h"

#include "fileops/OperationNotice.h"

namespace {

const char kClassName[] = "QuendoTestNoteRecorder";

std::string Copy(const char* text) {
    return text != nullptr ? std::string(text) : "<null>";
}

ATOM RegisterRecorderClass(WNDPROC procedure) {
    // A class name can be registered only once in a process, so the first recorder registers it
    // and later ones get the kept atom.
    static const ATOM atom = [procedure] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassA(&windowClass);
    }();
    return atom;
}

std::string LineOf(const NoteRecord& record) {
    switch (record.code) {
    case kNotifyOperation:
        return record.operation + " " + record.path;
    case kNotifyCompleted:
        return "Done";
    case kNotifyFailed:
        return "Failed " + record.text;
    default:
        return "Code " + std::to_string(record.code);
    }
}

} // namespace

NoteRecorder::NoteRecorder(UINT message) : message_(message) {
    RegisterRecorderClass(&NoteRecorder::WindowProcedure);
    // A top-level window that is never shown, not a message-only one: the status page is an
    // ordinary window, and the sends should meet the same window manager path.
    window_ = ::CreateWindowExA(0, kClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), this);
}

NoteRecorder::~NoteRecorder() {
    if (window_ != nullptr)
        ::DestroyWindow(window_);
}

LRESULT CALLBACK NoteRecorder::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    // WM_NCCREATE carries the pointer given to CreateWindowExA. Messages that arrive before it
    // find null user data and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<NoteRecorder*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == self->message_) {
        // Nothing may be thrown through the system's call of the window procedure.
        try {
            self->Record(wParam, lParam);
        } catch (...) {
        }
        return self->reply_;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void NoteRecorder::Record(WPARAM wParam, LPARAM lParam) {
    NoteRecord record;
    record.code = wParam;
    // InSendMessage answers for the message being handled now, so it has to be asked here, during
    // the send.
    record.sentFromOtherThread = ::InSendMessage() != FALSE;
    if (wParam == kNotifyOperation) {
        const auto* notice = reinterpret_cast<const OperationNotice*>(lParam);
        if (notice == nullptr) {
            record.operation = "<null>";
            record.path = "<null>";
        } else {
            record.operation = Copy(notice->operation);
            record.path = Copy(notice->path);
        }
    } else if (wParam == kNotifyFailed) {
        record.text = Copy(reinterpret_cast<const char*>(lParam));
    }
    // The record is stored before the observer runs, so the observer already finds it in
    // Records().
    records_.push_back(std::move(record));
    if (observer_)
        observer_(records_.back());
}

std::vector<std::string> NoteRecorder::Lines() const {
    return Lines({});
}

std::vector<std::string> NoteRecorder::Lines(const std::vector<std::string>& operations) const {
    std::vector<std::string> lines;
    for (const NoteRecord& record : records_) {
        // An empty list takes every record; otherwise only operation notes can match, so "Done"
        // and "Failed" lines drop out.
        bool wanted = operations.empty();
        for (const std::string& operation : operations)
            wanted = wanted || (record.code == kNotifyOperation && record.operation == operation);
        if (wanted)
            lines.push_back(LineOf(record));
    }
    return lines;
}

bool NoteRecorder::PumpUntilSignalled(HANDLE handle, DWORD timeoutMilliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 0x20, or 32 ms.
        const DWORD elapsed = ::GetTickCount() - start;
        // Once the time is up the handle gets a last look without waiting; a timeout of 0 comes
        // straight here and dispatches nothing.
        if (elapsed >= timeoutMilliseconds)
            return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        const DWORD result = ::MsgWaitForMultipleObjects(
            1, &handle, FALSE, timeoutMilliseconds - elapsed, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0)
            return true;
        // WAIT_OBJECT_0 + 1 means that messages are waiting, as there is one handle; other results
        // are a timeout or a failed wait.
        if (result != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        // The queue is emptied before the next wait, because MsgWaitForMultipleObjects does not
        // wake for messages that an earlier peek has already seen and left. PeekMessageA also
        // delivers sends from other threads, even when it returns no message itself.
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
}
