#include "winlib/LoadBitmapForDpi.h"

#include "winlib/ResampleImage.h"
#include "winlib/WindowDpi.h"

#include <cstring>

namespace {

// Rows of a 24-bit DIB are padded to whole DWORDs.
std::size_t StrideOf(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

} // namespace

UniqueBitmap LoadBitmapForDpi(HINSTANCE module, UINT id, UINT dpi) {
    // As a DIB section the pixels stay in the resource's own format, whatever the screen's,
    // and can be read in place.
    UniqueBitmap source(static_cast<HBITMAP>(
        ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    DIBSECTION section;
    if (!source || ::GetObjectW(source.Get(), sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBitsPixel != 24 || section.dsBm.bmBits == nullptr)
        return UniqueBitmap();
    const int width = section.dsBm.bmWidth;
    const int height = section.dsBm.bmHeight;
    const int targetWidth = ScaleForDpi(width, dpi);
    const int targetHeight = ScaleForDpi(height, dpi);
    if (targetWidth == width && targetHeight == height)
        return source;
    if (targetWidth <= 0 || targetHeight <= 0)
        return UniqueBitmap();

    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = targetWidth;
    // Bottom-up like the source, so that the rows correspond in memory order.
    info.bmiHeader.biHeight = section.dsBmih.biHeight < 0 ? -targetHeight : targetHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap target(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!target || bits == nullptr)
        return UniqueBitmap();
    ResampleImage(
        {static_cast<const unsigned char*>(section.dsBm.bmBits), width, height, StrideOf(width)},
        {static_cast<unsigned char*>(bits), targetWidth, targetHeight, StrideOf(targetWidth)});
    return target;
}
