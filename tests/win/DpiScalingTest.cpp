// What is drawn for 96 DPI made for another DPI: an image resampled to another size, the wizard
// picture loaded for a DPI, and the static control that shows it with its bitmaps owned.
#include "res/resource.h"
#include "support/BitmapPixels.h"
#include "winlib/CBitmapStatic.h"
#include "winlib/LoadBitmapForDpi.h"
#include "winlib/ResampleImage.h"
#include "winlib/UniqueHandle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

// ---- Resampling ----

// A 24-bit image whose rows carry two bytes of padding, so that a mix-up of width and stride
// shows; the padding holds kPadding and must keep it.
constexpr unsigned char kPadding = 0xCD;

struct TestImage {
    TestImage(int width, int height)
        : width(width), height(height), stride(static_cast<std::size_t>(width) * 3 + 2),
          bytes(stride * static_cast<std::size_t>(height), kPadding) {}

    unsigned char* Pixel(int x, int y) { return &bytes[stride * y + 3 * x]; }
    void Fill(unsigned char blue, unsigned char green, unsigned char red) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel(x, y)[0] = blue;
                Pixel(x, y)[1] = green;
                Pixel(x, y)[2] = red;
            }
    }
    ConstImageView Source() const { return {bytes.data(), width, height, stride}; }
    ImageView Target() { return {bytes.data(), width, height, stride}; }
    bool PaddingIntact() const {
        for (int y = 0; y < height; ++y)
            if (bytes[stride * y + 3 * width] != kPadding ||
                bytes[stride * y + 3 * width + 1] != kPadding)
                return false;
        return true;
    }

    int width;
    int height;
    std::size_t stride;
    std::vector<unsigned char> bytes;
};

TEST(ResampleImage, AFlatColourStaysExactlyThatColourAtEverySize) {
    // The weights of every target pixel sum to one exactly: no size makes a flat area lighter
    // or darker, not even by one step, and nothing is written into a row's padding.
    struct Case {
        int width, height, targetWidth, targetHeight;
    } cases[] = {
        {130, 164, 195, 246}, {130, 164, 260, 328}, {130, 164, 163, 205}, {130, 164, 65, 82},
        {130, 164, 1, 1},     {1, 1, 5, 3},         {3, 2, 7, 5},         {7, 5, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.targetWidth
                                        << "x" << c.targetHeight);
        TestImage source(c.width, c.height);
        source.Fill(12, 200, 255);
        TestImage target(c.targetWidth, c.targetHeight);
        ResampleImage(source.Source(), target.Target());
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                ASSERT_EQ(target.Pixel(x, y)[0], 12) << x << "," << y;
                ASSERT_EQ(target.Pixel(x, y)[1], 200) << x << "," << y;
                ASSERT_EQ(target.Pixel(x, y)[2], 255) << x << "," << y;
            }
        EXPECT_TRUE(target.PaddingIntact());
    }
}

TEST(ResampleImage, TheSameSizeIsAnExactCopy) {
    // At one to one the filter has a single tap of weight one.
    TestImage source(17, 9);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                source.Pixel(x, y)[channel] =
                    static_cast<unsigned char>(x * 37 + y * 11 + channel * 91);
    TestImage target(17, 9);
    ResampleImage(source.Source(), target.Target());
    EXPECT_EQ(target.bytes, source.bytes);
}

TEST(ResampleImage, AnEnlargedEdgeStaysCentredAndKeepsItsTwoColours) {
    // A black-to-white step in the middle of a row stays in the middle: target pixel i and its
    // mirror image sum to white (a sampling grid shifted by half a pixel would break that); the
    // ends keep their colours and the overshoot of the cubic is cut at black and white, so the
    // row rises monotonically.
    for (int targetWidth : {12, 16, 20, 8}) {
        SCOPED_TRACE(targetWidth);
        TestImage source(8, 1);
        for (int x = 0; x < 8; ++x) {
            const unsigned char value = x < 4 ? 0 : 255;
            source.Pixel(x, 0)[0] = source.Pixel(x, 0)[1] = source.Pixel(x, 0)[2] = value;
        }
        TestImage target(targetWidth, 1);
        ResampleImage(source.Source(), target.Target());
        EXPECT_EQ(target.Pixel(0, 0)[1], 0);
        EXPECT_EQ(target.Pixel(targetWidth - 1, 0)[1], 255);
        for (int x = 0; x < targetWidth; ++x) {
            EXPECT_NEAR(target.Pixel(x, 0)[1] + target.Pixel(targetWidth - 1 - x, 0)[1], 255, 1)
                << x;
            if (x > 0) {
                EXPECT_GE(target.Pixel(x, 0)[1], target.Pixel(x - 1, 0)[1]) << x;
            }
        }
    }
}

TEST(ResampleImage, ShrinkingAveragesFineStripesToGrey) {
    // Stripes one pixel wide shrunk to a third: the widened filter averages them to grey. A
    // filter that kept its width would pick single source pixels, black or white.
    TestImage source(30, 1);
    for (int x = 0; x < 30; ++x)
        source.Pixel(x, 0)[0] = source.Pixel(x, 0)[1] = source.Pixel(x, 0)[2] = x % 2 ? 255 : 0;
    TestImage target(10, 1);
    ResampleImage(source.Source(), target.Target());
    for (int x = 2; x < 8; ++x)
        EXPECT_NEAR(target.Pixel(x, 0)[1], 128, 8) << x;
}

// ---- The wizard picture for a DPI ----

// Bitmap IDB_WIZARD as the resource holds it: its 24-bit rows after the header.
BitmapPixels ResourcePicture() {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(IDB_WIZARD), MAKEINTRESOURCEW(2));
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module, resource)));
    BitmapPixels pixels;
    if (header == nullptr || header->biBitCount != 24)
        return pixels;
    pixels.width = header->biWidth;
    pixels.height = header->biHeight;
    const auto* bits = reinterpret_cast<const unsigned char*>(header) + header->biSize;
    pixels.bytes.assign(bits, bits + ((pixels.width * 3 + 3) & ~3) * pixels.height);
    return pixels;
}

TEST(LoadBitmapForDpi, ThePictureIsScaledWithTheDpiAndKeepsItsColours) {
    // 130 x 164 pixels at 96 DPI, byte for byte the resource's; at other DPIs its size scaled
    // (rounded to the nearest pixel) and, over the whole picture, the same colours: every
    // channel's mean within one step of the original's.
    const BitmapPixels original = ResourcePicture();
    ASSERT_EQ(original.width, 130);
    ASSERT_EQ(original.height, 164);
    const auto originalMean = MeanColour(original);
    struct Case {
        UINT dpi;
        int width, height;
    } cases[] = {{96, 130, 164}, {120, 163, 205}, {144, 195, 246}, {192, 260, 328}, {72, 98, 123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        UniqueBitmap bitmap = LoadBitmapForDpi(::GetModuleHandleW(nullptr), IDB_WIZARD, c.dpi);
        ASSERT_TRUE(bitmap);
        DIBSECTION section = {};
        ASSERT_EQ(::GetObjectW(bitmap.Get(), sizeof(section), &section), sizeof(section));
        EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
        const BitmapPixels pixels = ReadBitmapPixels(bitmap.Get());
        ASSERT_EQ(pixels.width, c.width);
        ASSERT_EQ(pixels.height, c.height);
        if (c.dpi == 96) {
            EXPECT_EQ(pixels.bytes, original.bytes);
        }
        const auto mean = MeanColour(pixels);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(mean[channel], originalMean[channel], 1.0) << "channel " << channel;
    }
}

TEST(LoadBitmapForDpi, AMissingResourceGivesNoBitmap) {
    // No such bitmap: nothing to show, and the page keeps its picture as it is.
    EXPECT_FALSE(LoadBitmapForDpi(::GetModuleHandleW(nullptr), 9999, 192));
}

// ---- The static control that shows it ----

TEST(BitmapStatic, TakesEachBitmapsSizeAndDeletesTheOneItReplaces) {
    // A picture control made as a dialog template makes it (the control loads bitmap 132
    // itself) is found among its siblings; each bitmap given to it sets its size, keeping its
    // place; the template's bitmap and each replaced one are deleted once replaced, and the
    // last one when the owner goes.
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    UniqueWindow parent(::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 400, nullptr,
                                          nullptr, module, nullptr));
    ASSERT_TRUE(parent);
    ::CreateWindowExW(0, L"Static", L"text", WS_CHILD | SS_LEFT, 0, 0, 50, 20, parent.Get(),
                      nullptr, module, nullptr);
    HWND control = ::CreateWindowExW(0, L"Static", L"#132", WS_CHILD | SS_BITMAP, 11, 13, 10, 10,
                                     parent.Get(), nullptr, module, nullptr);
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(CBitmapStatic::FindIn(parent.Get()), control);

    HBITMAP templateBitmap;
    HBITMAP first;
    {
        CBitmapStatic picture(control);
        templateBitmap = picture.GetBitmap();
        ASSERT_NE(templateBitmap, nullptr);
        RECT client;
        ::GetClientRect(control, &client);
        EXPECT_EQ(client.right, 130);
        EXPECT_EQ(client.bottom, 164);

        picture.SetBitmap(LoadBitmapForDpi(module, IDB_WIZARD, 192));
        first = picture.GetBitmap();
        EXPECT_NE(first, templateBitmap);
        EXPECT_EQ(::GetObjectType(templateBitmap), 0u) << "the template's bitmap was left";
        ::GetClientRect(control, &client);
        EXPECT_EQ(client.right, 260);
        EXPECT_EQ(client.bottom, 328);

        picture.SetBitmap(LoadBitmapForDpi(module, IDB_WIZARD, 144));
        EXPECT_EQ(::GetObjectType(first), 0u) << "the replaced bitmap was left";
        ::GetClientRect(control, &client);
        EXPECT_EQ(client.right, 195);
        EXPECT_EQ(client.bottom, 246);
        RECT place;
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, parent.Get(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, 11);
        EXPECT_EQ(place.top, 13);
        first = picture.GetBitmap();
        EXPECT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    }
    EXPECT_EQ(::GetObjectType(first), 0u) << "the shown bitmap outlived its owner";
}

} // namespace
