// The DPI a window is laid out for, and sizes given for 96 DPI scaled to it.
//
// The installer declares itself per-monitor DPI aware (v2) in its manifest, so the system
// draws its windows at the DPI of the monitor they are on instead of stretching a 96-DPI
// picture of them. Dialog units follow the DPI by themselves; what is given in pixels (a font
// height, a bitmap) has to be scaled by the program.
#pragma once

#include <windows.h>

// The DPI at which sizes given in pixels are meant as they are.
constexpr UINT kDefaultDpi = 96;

// The DPI of the monitor the window is on: GetDpiForWindow where the system has it (Windows 10
// 1607 and later, looked up at run time: the program starts on Windows 7), else LOGPIXELSY of
// the window's DC, which is the system's one DPI for every monitor there. kDefaultDpi if
// neither answers.
UINT GetWindowDpi(HWND window);

// The DPI of the screen as a whole (the primary monitor's at log-on): for what is made before
// a window exists.
UINT GetSystemDpi();

// value, meant for kDefaultDpi, at dpi (rounded to the nearest, as MulDiv does).
inline int ScaleForDpi(int value, UINT dpi) {
    return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}
