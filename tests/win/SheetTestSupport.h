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
std::string WindowText(HWND window);
