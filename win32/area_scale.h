// Area-averaging downscale of a 32-bit picture: every target pixel is the mean of the source area
// it covers, partly covered source pixels counted by the share of them it covers. The whole source
// is fitted to the whole target (each axis on its own), so a screen shows whole in a small window.
//
// Plain C++, without <windows.h>: the Windows layer uses it for the preview, and the host tests
// check it.
#pragma once

#include <cstdint>
#include <vector>

namespace win16 {

class AreaScaler {
public:
    // Pixels are 0x00RRGGBB words, rows top to bottom, `stride` words apart.
    AreaScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Recomputes the target pixels whose area meets the source rectangle [left, right) x
    // [top, bottom) (clipped to the source); the rectangle of target pixels written is returned
    // through the out parameters (empty when nothing was).
    void Update(const uint32_t* source, int sourceStride, uint32_t* target, int targetStride, int left, int top,
                int right, int bottom, int* targetLeft, int* targetTop, int* targetRight, int* targetBottom) const;

    int TargetWidth() const { return targetWidth_; }
    int TargetHeight() const { return targetHeight_; }

private:
    // One axis: for target pixel i, the source pixels first[i] .. first[i] + weights of it, with
    // their overlaps; the overlaps of one target pixel add up to the source length.
    struct Axis {
        std::vector<int> first;
        std::vector<int> offset; // into weight, one more entry than there are target pixels
        std::vector<uint32_t> weight;
        int sourceLength = 0;
        int targetLength = 0;
        void Build(int source, int target);
        // The target pixels whose area meets source pixels [from, to).
        void TargetRange(int from, int to, int* begin, int* end) const;
    };

    int sourceWidth_;
    int sourceHeight_;
    int targetWidth_;
    int targetHeight_;
    Axis x_;
    Axis y_;
};

} // namespace win16
