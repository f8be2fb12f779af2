/*
 * Turns a bitmap handle into bottom-up 24-bit rows that can be compared byte for byte, and
 * averages such rows by channel; both functions compute the same row stride, so the second can
 * index what the first returns.
 */
#include "support/BitmapPixels.h"

#include "winlib/UniqueHandle.h"

#include <cstring>
#include <utility>

BitmapPixels ReadBitmapPixels(HBITMAP bitmap) {
    BitmapPixels pixels;
    BITMAP header = {};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(header), &header) == 0)
        return pixels;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = header.bmWidth;
    // A positive height asks GetDIBits for bottom-up rows; a negative one would ask for top-down.
    info.bmiHeader.biHeight = header.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to 4 bytes, as GetDIBits writes them: a width of 5 gives 15 + 3 = 18, masked
    // down to 16.
    const std::size_t stride = (static_cast<std::size_t>(header.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> bytes(stride * static_cast<std::size_t>(header.bmHeight));
    UniqueWindowDc screen(::GetDC(nullptr));
    const int rows = ::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(header.bmHeight),
                                 bytes.data(), &info, DIB_RGB_COLORS);
    // A partial read counts as failure, so the result stays 0 x 0.
    if (rows != header.bmHeight)
        return pixels;
    pixels.width = header.bmWidth;
    pixels.height = header.bmHeight;
    pixels.bytes = std::move(bytes);
    return pixels;
}

std::array<double, 3> MeanColour(const BitmapPixels& pixels) {
    std::array<double, 3> sums = {0, 0, 0};
    const std::size_t stride = (static_cast<std::size_t>(pixels.width) * 3 + 3) & ~std::size_t{3};
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += pixels.bytes[stride * y + 3 * x + channel];
    const double count = static_cast<double>(pixels.width) * pixels.height;
    // An empty picture has a count of 0 and gives zeros instead of a division by zero.
    for (double& sum : sums)
        sum = count > 0 ? sum / count : 0;
    return sums;
}
