// The largest raster image that the drawing layer makes from sizes that come from
// outside (an image file's header, an SVG drawing's declared size). Larger sizes are
// taken as corrupt: a truncated file can declare a picture of many gigabytes, and Qt 5
// would try to allocate it before reading a single pixel.
#pragma once

#include <cstdint>

// 1 GiB of 32-bit pixels, 16384 x 16384: far beyond any picture the program shows.
const int64_t kMaxImageBytes = int64_t(1) << 30;

// Whether a 32-bit image of that size stays within the limit; false for a size below 1.
inline bool IsImageSizeAllowed(int64_t width, int64_t height)
{
    const int64_t kBytesPerPixel = 4;
    return width > 0 && height > 0 && width <= kMaxImageBytes / kBytesPerPixel / height;
}
