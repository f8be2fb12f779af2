// The one window message by which the install engine and its file operator report to the
// status page, sent synchronously (SendMessageA) from the install worker.
#pragma once

#include <windows.h>

constexpr UINT WM_INSTALL_NOTIFY = WM_APP + 100; // 0x8064

// wParam codes. lParam: an OperationNotice* for a note, 0 for completion, and the engine's
// zero-terminated error text for failure.
constexpr WPARAM kNotifyOperation = 1;
constexpr WPARAM kNotifyCompleted = 2;
constexpr WPARAM kNotifyFailed = 3;
