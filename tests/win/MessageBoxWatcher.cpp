/*
 * Polls from a background thread, pausing 20 ms between passes, for dialogs to record and dismiss.
 * Each pass of CloseBoxes collects the matching windows with EnumWindows, reads the static
 * controls of each new one through ReadStatic, and posts the command to it. Both callbacks reach
 * their results through an LPARAM that points to a struct on the caller's stack. The mutex lets a
 * test thread call Boxes() while the poller adds records.
 */
#include "MessageBoxWatcher.h"

#include "text/WideText.h"

#include <algorithm>
#include <chrono>

namespace {
struct Search {
    DWORD processId;
    const std::string* caption;
    std::vector<HWND> found;
};

// Through the W function, so that the Japanese of a Unicode box survives any code page.
std::string TextOf(HWND window) {
    // Holds 1023 characters and the terminator; longer text is cut.
    wchar_t wide[1024] = {};
    ::GetWindowTextW(window, wide, 1024);
    std::string text;
    if (!ShiftJisFromWide(wide, text))
        return "<no Shift-JIS form>";
    return text;
}

BOOL CALLBACK CollectBox(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof(className));
    if (processId == search->processId && std::string(className) == "#32770" &&
        ::IsWindowVisible(window) && TextOf(window) == *search->caption)
        search->found.push_back(window);
    // TRUE continues the enumeration, so several open boxes are found in one pass.
    return TRUE;
}

struct BoxContent {
    std::string text;
    HICON icon = nullptr;
};

BOOL CALLBACK ReadStatic(HWND child, LPARAM lParam) {
    auto* content = reinterpret_cast<BoxContent*>(lParam);
    char className[64] = {};
    ::GetClassNameA(child, className, sizeof(className));
    if (::lstrcmpiA(className, "Static") != 0)
        return TRUE;
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        content->icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
    } else {
        std::string text = TextOf(child);
        // Texts of several static controls are joined in enumeration order without a separator.
        if (!text.empty())
            content->text += text;
    }
    return TRUE;
}
} // namespace

// thread_ is declared last in the class, so the other members exist before Run starts using them.
MessageBoxWatcher::MessageBoxWatcher(std::string caption, WORD command)
    : caption_(std::move(caption)), command_(command), thread_([this] { Run(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
}

std::vector<ShownBox> MessageBoxWatcher::Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

void MessageBoxWatcher::Run() {
    while (!stop_) {
        CloseBoxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void MessageBoxWatcher::CloseBoxes() {
    Search search{::GetCurrentProcessId(), &caption_, {}};
    ::EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Windows can reuse a handle value, so a destroyed box left here could hide a later one.
        closing_.erase(std::remove_if(closing_.begin(), closing_.end(),
                                      [](HWND box) { return !::IsWindow(box); }),
                       closing_.end());
    }
    for (HWND box : search.found) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A closed box can linger for a moment; it was recorded when it was first seen.
        if (std::find(closing_.begin(), closing_.end(), box) != closing_.end())
            continue;
        BoxContent content;
        ::EnumChildWindows(box, ReadStatic, reinterpret_cast<LPARAM>(&content));
        ShownBox shown;
        shown.caption = TextOf(box);
        shown.text = content.text;
        shown.icon = content.icon;
        shown.threadId = ::GetWindowThreadProcessId(box, nullptr);
        // Recorded before the command is posted, so the box is already in Boxes() when the code
        // that showed it resumes.
        boxes_.push_back(shown);
        closing_.push_back(box);
        ::PostMessageA(box, WM_COMMAND, command_, 0);
    }
}
