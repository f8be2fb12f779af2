// Resampling of a 24-bit image to another size with the Catmull-Rom cubic filter: what makes
// the wizard's picture, drawn for 96 DPI, fit a page at another DPI without the blocks of
// pixel repetition or the blur of a linear filter. Platform-free: it works on the caller's
// buffers.
//
// Pixels are 3 bytes (any channel order: each channel is filtered alone), rows stride bytes
// apart. The filter is separable (rows first, then columns); its weights are fixed-point with
// 14 bits and the pixels are summed in integers. At the image's edges the outermost pixels are
// repeated. When the image shrinks, the filter widens by the same factor, so that every
// source pixel is taken into account. A target of the source's size is an exact copy.
#pragma once

#include <cstddef>

struct ImageView {
    unsigned char* pixels;
    int width;
    int height;
    std::size_t stride; // bytes from the start of one row to the next, at least 3 * width
};

struct ConstImageView {
    const unsigned char* pixels;
    int width;
    int height;
    std::size_t stride;
};

// Fills target with source resampled to target's size. Nothing is written when either image
// is empty (a width or height of 0 or less).
void ResampleImage(const ConstImageView& source, const ImageView& target);
