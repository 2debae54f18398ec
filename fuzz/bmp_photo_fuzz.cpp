// libFuzzer target for orvanel-import's reading of BMP photos: any bytes are decoded (within a
// small pixel bound, so that a large picture is refused rather than slowly filled) or refused
// with a reason, never read beyond the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp_photo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pixels = orvanel_import::DecodeBmp(data, size, uint64_t{1} << 20, error);
    if (!pixels && error.empty()) __builtin_trap();  // a refusal always says why
    if (pixels && static_cast<size_t>(pixels->width) * pixels->height != pixels->pixels.size()) __builtin_trap();
    return 0;
}
