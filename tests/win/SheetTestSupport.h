// Helpers for tests that drive a modeless property sheet on the test's own thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The sheet's own buttons.
constexpr int kBackButton = 0x3023;
constexpr int kNextButton = 0x3024;
constexpr int kFinishButton = 0x3025;

// Handles every queued message (through the sheet's dialog handling when a sheet is given),
// so that posted button sets and the like have taken effect.
void PumpMessages(HWND sheet = nullptr);
// Pumps until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, HWND sheet = nullptr, DWORD milliseconds = 10000);

// Presses a sheet button (PSBTN_*) as PSM_PRESSBUTTON does, then pumps.
void PressSheetButton(HWND sheet, int button);
HWND CurrentPage(HWND sheet);

// A button the user can press: shown and enabled.
bool IsUsable(HWND window);
// The window's text read through GetWindowTextW, in Shift-JIS, so that a comparison with a
// Japanese literal holds whatever the system's code page; "<no Shift-JIS form>" when it has none.
std::string WindowText(HWND window);
// Sets a Shift-JIS text through SetWindowTextW, as a user's typing reaches a Unicode window.
bool SetWindowShiftJis(HWND window, const std::string& text);
