// A bitmap's picture as bytes, for comparing pictures whatever form the system keeps them in.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

struct BitmapPixels {
    int width = 0;
    int height = 0;
    // 24-bit rows, bottom-up, each padded to a multiple of 4 bytes: a device bitmap and a DIB
    // section that show the same picture give the same bytes.
    std::vector<unsigned char> bytes;
};

// Read through GetDIBits; empty (0 x 0) when the handle is not a bitmap.
BitmapPixels ReadBitmapPixels(HBITMAP bitmap);

// The mean of each channel (blue, green, red) over the picture.
std::array<double, 3> MeanColour(const BitmapPixels& pixels);
