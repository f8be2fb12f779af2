// A bitmap resource drawn for 96 DPI, made for another DPI.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

// Bitmap resource id of module as a 24-bit DIB section of its size scaled for dpi
// (ScaleForDpi), resampled with ResampleImage; at 96 DPI its pixels as they are. Null when
// the resource is missing or is not a 24-bit bitmap.
UniqueBitmap LoadBitmapForDpi(HINSTANCE module, UINT id, UINT dpi);
