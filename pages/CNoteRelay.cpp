#include "pages/CNoteRelay.h"

#include "engine/InstallNotify.h"
#include "fileops/OperationNotice.h"

#include <memory>
#include <new>

namespace {
const wchar_t kClassName[] = L"QuendoNoteRelay";

const char* TextOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}
} // namespace

CNoteRelay::CNoteRelay(HWND target, UINT message) : target_(target), message_(message) {
    if (target == nullptr || message == 0)
        return;
    if (static_cast<UINT>(::SendMessageW(target, kQueryMessage, 0, 0)) != kPostedNoteMessage)
        return;

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    // A second relay in the same process finds the class made by the first.
    if (::RegisterClassW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return;
    // Message-only: no broadcast reaches it, so the worker, which never pumps messages, is not
    // asked to answer any.
    window_.Reset(::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, this));
}

LRESULT CALLBACK CNoteRelay::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* self = reinterpret_cast<CNoteRelay*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || message != self->message_)
        return ::DefWindowProcW(window, message, wParam, lParam);

    // The page reads the code from the low word, as here.
    if (LOWORD(wParam) == kNotifyOperation && self->Post(lParam))
        return 0;
    // The end of the run, or a note that could not be posted: sent, so that it comes after
    // every note posted before it and the worker waits for it as the engine expects.
    return ::SendMessageW(self->target_, self->message_, wParam, lParam);
}

bool CNoteRelay::Post(LPARAM lParam) const {
    const auto* notice = reinterpret_cast<const OperationNotice*>(lParam);
    std::unique_ptr<PostedNote> note(new (std::nothrow) PostedNote);
    if (!note)
        return false;
    try {
        if (notice != nullptr) {
            note->operation = TextOrEmpty(notice->operation);
            note->path = TextOrEmpty(notice->path);
        }
    } catch (...) {
        // Out of memory: nothing may unwind through the window procedure; the note is sent.
        return false;
    }
    // Fails when the target's queue is full (10,000 messages) or the window is gone.
    if (!::PostMessageW(target_, kPostedNoteMessage, 0, reinterpret_cast<LPARAM>(note.get())))
        return false;
    note.release();
    return true;
}
