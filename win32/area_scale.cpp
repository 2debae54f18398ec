#include "area_scale.h"

#include <algorithm>
#include <cstddef>

namespace win16 {

// Source pixel j spans [j * target, (j + 1) * target) and target pixel i spans
// [i * source, (i + 1) * source) on a common scale, so every overlap is a whole number.
void AreaScaler::Axis::Build(int source, int target)
{
    sourceLength = source;
    targetLength = target;
    first.assign(static_cast<size_t>(target), 0);
    offset.assign(static_cast<size_t>(target) + 1, 0);
    weight.clear();
    for (int i = 0; i < target; ++i) {
        int64_t begin = int64_t{i} * source;
        int64_t end = begin + source;
        int j = static_cast<int>(begin / target);
        first[static_cast<size_t>(i)] = j;
        offset[static_cast<size_t>(i)] = static_cast<int>(weight.size());
        for (; j < source && int64_t{j} * target < end; ++j) {
            int64_t from = std::max(begin, int64_t{j} * target);
            int64_t to = std::min(end, int64_t{j + 1} * target);
            weight.push_back(static_cast<uint32_t>(to - from));
        }
    }
    offset[static_cast<size_t>(target)] = static_cast<int>(weight.size());
}

void AreaScaler::Axis::TargetRange(int from, int to, int* begin, int* end) const
{
    from = std::max(from, 0);
    to = std::min(to, sourceLength);
    if (from >= to || targetLength == 0) {
        *begin = *end = 0;
        return;
    }
    *begin = static_cast<int>(int64_t{from} * targetLength / sourceLength);
    *end = static_cast<int>((int64_t{to} * targetLength + sourceLength - 1) / sourceLength);
}

AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceWidth_(std::max(sourceWidth, 0)), sourceHeight_(std::max(sourceHeight, 0)),
      targetWidth_(std::max(targetWidth, 0)), targetHeight_(std::max(targetHeight, 0))
{
    if (sourceWidth_ == 0 || sourceHeight_ == 0)
        targetWidth_ = targetHeight_ = 0;
    x_.Build(sourceWidth_, targetWidth_);
    y_.Build(sourceHeight_, targetHeight_);
}

void AreaScaler::Update(const uint32_t* source, int sourceStride, uint32_t* target, int targetStride, int left,
                        int top, int right, int bottom, int* targetLeft, int* targetTop, int* targetRight,
                        int* targetBottom) const
{
    int x0, x1, y0, y1;
    x_.TargetRange(left, right, &x0, &x1);
    y_.TargetRange(top, bottom, &y0, &y1);
    if (x0 >= x1 || y0 >= y1)
        x0 = x1 = y0 = y1 = 0;
    *targetLeft = x0;
    *targetTop = y0;
    *targetRight = x1;
    *targetBottom = y1;
    // Every target pixel's weights add up to sourceWidth * sourceHeight.
    const uint64_t total = uint64_t(sourceWidth_) * uint64_t(sourceHeight_);
    for (int ty = y0; ty < y1; ++ty) {
        for (int tx = x0; tx < x1; ++tx) {
            uint64_t r = 0, g = 0, b = 0;
            int wy0 = y_.offset[static_cast<size_t>(ty)], wy1 = y_.offset[static_cast<size_t>(ty) + 1];
            int wx0 = x_.offset[static_cast<size_t>(tx)], wx1 = x_.offset[static_cast<size_t>(tx) + 1];
            int sy = y_.first[static_cast<size_t>(ty)];
            for (int k = wy0; k < wy1; ++k, ++sy) {
                const uint32_t* row = source + static_cast<ptrdiff_t>(sy) * sourceStride;
                int sx = x_.first[static_cast<size_t>(tx)];
                uint64_t rr = 0, gg = 0, bb = 0;
                for (int m = wx0; m < wx1; ++m, ++sx) {
                    uint32_t p = row[sx];
                    uint64_t w = x_.weight[static_cast<size_t>(m)];
                    rr += w * ((p >> 16) & 0xFF);
                    gg += w * ((p >> 8) & 0xFF);
                    bb += w * (p & 0xFF);
                }
                uint64_t w = y_.weight[static_cast<size_t>(k)];
                r += w * rr;
                g += w * gg;
                b += w * bb;
            }
            r = (r + total / 2) / total;
            g = (g + total / 2) / total;
            b = (b + total / 2) / total;
            target[static_cast<ptrdiff_t>(ty) * targetStride + tx] = static_cast<uint32_t>((r << 16) | (g << 8) | b);
        }
    }
}

} // namespace win16
