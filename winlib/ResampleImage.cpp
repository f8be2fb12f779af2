#include "winlib/ResampleImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kChannels = 3;
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
// The first pass keeps 7 bits below the integer: enough for the second pass's rounding, and
// small enough that its sums fit 32 bits (255 * 128 * 1.25 * 16384 < 2^31).
constexpr int kFractionBits = 7;

// Catmull-Rom: the cubic through the neighbouring samples (B = 0, C = 1/2); 1 at 0, 0 at every
// other whole number, so that a target the size of the source copies it.
double CatmullRom(double x) {
    x = x < 0 ? -x : x;
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// Rounded down, also below zero (the library's floor and lround would cost the image more
// than these lines).
int Floor(double value) {
    const int truncated = static_cast<int>(value);
    return truncated - (value < truncated ? 1 : 0);
}

// The source samples that make up each target sample along one axis: the same number of taps
// for every target sample, each with the source index it reads (clamped to the image, which
// repeats its outermost samples) and a fixed-point weight; a sample's weights sum to
// kWeightOne, give or take the rounding.
struct Filter {
    double scale;   // target length / source length
    double stretch; // what the kernel is widened by when shrinking (1 when growing)
    double radius;  // in source samples
    int taps;
    std::vector<int> indices; // taps per target sample
    std::vector<int> weights; // taps per target sample

    Filter(int sourceLength, int targetLength)
        : scale(static_cast<double>(targetLength) / sourceLength),
          // Shrinking widens the kernel, so that it averages over every source sample it covers.
          stretch(std::min(1.0, scale)), radius(2.0 / stretch), taps(Floor(2.0 * radius) + 1),
          indices(static_cast<std::size_t>(targetLength) * static_cast<std::size_t>(taps)),
          weights(indices.size()) {
        for (int i = 0; i < targetLength; ++i) {
            // The centre of target sample i, in source samples (sample centres at half numbers).
            const double centre = (i + 0.5) / scale - 0.5;
            const int first = Floor(centre - radius) + 1;
            double total = 0.0;
            for (int k = 0; k < taps; ++k)
                total += CatmullRom((first + k - centre) * stretch);
            const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(taps);
            int* index = &indices[at];
            int* weight = &weights[at];
            // Rounded, the weights may miss kWeightOne by a few 1/16384ths of the colour, which
            // the rounding to whole steps does not show.
            for (int k = 0; k < taps; ++k) {
                index[k] = std::clamp(first + k, 0, sourceLength - 1);
                weight[k] =
                    Floor(CatmullRom((first + k - centre) * stretch) / total * kWeightOne + 0.5);
            }
        }
    }
};

} // namespace

void ResampleImage(const ConstImageView& source, const ImageView& target) {
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    const Filter columns(source.width, target.width);
    const Filter rows(source.height, target.height);

    // Rows first: every source row resampled to the target's width, kFractionBits kept.
    const std::size_t across = static_cast<std::size_t>(target.width) * kChannels;
    std::vector<std::int32_t> wide(across * static_cast<std::size_t>(source.height));
    std::int32_t* out = wide.data();
    for (int y = 0; y < source.height; ++y) {
        const unsigned char* in = source.pixels + source.stride * static_cast<std::size_t>(y);
        const int* index = columns.indices.data();
        const int* weight = columns.weights.data();
        for (int x = 0; x < target.width; ++x, index += columns.taps, weight += columns.taps) {
            for (int channel = 0; channel < kChannels; ++channel) {
                std::int32_t sum = 0;
                for (int k = 0; k < columns.taps; ++k)
                    sum += weight[k] * in[index[k] * kChannels + channel];
                *out++ = sum >> (kWeightBits - kFractionBits);
            }
        }
    }
    // Then the columns, into the target; rounded and kept to 0..255 (the filter overshoots at
    // sharp edges).
    const int* index = rows.indices.data();
    const int* weight = rows.weights.data();
    for (int y = 0; y < target.height; ++y, index += rows.taps, weight += rows.taps) {
        unsigned char* pixel = target.pixels + target.stride * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < across; ++i) {
            std::int32_t sum = 1 << (kWeightBits + kFractionBits - 1);
            for (int k = 0; k < rows.taps; ++k)
                sum += weight[k] * wide[across * static_cast<std::size_t>(index[k]) + i];
            pixel[i] = static_cast<unsigned char>(
                std::clamp<std::int32_t>(sum >> (kWeightBits + kFractionBits), 0, 255));
        }
    }
}
