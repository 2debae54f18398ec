#include "sdl_presenter.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace win16::display {

namespace {
int CeilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The window surface on X11 is a fresh shared-memory segment of small pages, and the screen made
// in it writes every page: faulting them in one at a time costs about 10 ms of CPU at 1920x1080
// and 50 ms at 3840x2160, populating them in one call a third less (tools/bench-feh.sh, "SDL
// client"). A kernel without the call faults them in as before.
void Populate(void* pixels, size_t bytes) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(pixels) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(pixels) + bytes;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}
}  // namespace

SdlPresenter::SdlPresenter(SDL_Window* window, Size screen) : window_(window), screen_(screen) {}

SdlPresenter::~SdlPresenter() = default;

uint32_t* SdlPresenter::Lend() {
    if (!Surface(nullptr) || !identity_ || !view_.Empty() || surface_->format->format != SDL_PIXELFORMAT_RGB888 ||
        surface_->pitch != surface_->w * 4 || SDL_MUSTLOCK(surface_))
        return nullptr;
    if (lent_ != surface_->pixels) Populate(surface_->pixels, static_cast<size_t>(surface_->pitch) * static_cast<size_t>(surface_->h));
    lent_ = surface_->pixels;
    return static_cast<uint32_t*>(lent_);
}

void SdlPresenter::Attach(const Framebuffer& screen) {
    fb_ = screen;
    inLent_ = screen.pixels && screen.pixels == lent_;
    stale_ = false;
    damage_.Clear();
    whole_ = true;
}

void SdlPresenter::SetView(const Rect& view) {
    view_ = view;
    if (surface_) Place(surfaceW_, surfaceH_);
    whole_ = true;
}

void SdlPresenter::Place(int surfaceWidth, int surfaceHeight) {
    surfaceW_ = surfaceWidth;
    surfaceH_ = surfaceHeight;
    const Letterbox box = view_.Empty() ? Letterbox::Fit(screen_, surfaceWidth, surfaceHeight) : Letterbox::Shown(screen_, view_);
    ox_ = box.ox;
    oy_ = box.oy;
    dw_ = box.width;
    dh_ = box.height;
    identity_ = box.Identity();
    averaged_ = !identity_ && dw_ <= screen_.width && dh_ <= screen_.height;
    if (averaged_) scaler_.Resize(screen_, dw_, dh_);
    xFrom_.resize(static_cast<size_t>(dw_));
    yFrom_.resize(static_cast<size_t>(dh_));
    for (int x = 0; x < dw_; ++x) xFrom_[static_cast<size_t>(x)] = box.ScreenX(ox_ + x);
    for (int y = 0; y < dh_; ++y) yFrom_[static_cast<size_t>(y)] = box.ScreenY(oy_ + y);
}

bool SdlPresenter::Surface(std::string* error) {
    // SDL makes the surface again after the window changed size; asking is cheap otherwise.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        if (error) *error = SDL_GetError();
        surface_ = nullptr;
        return false;
    }
    if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
        surface_ = surface;
        Place(surface->w, surface->h);
        whole_ = true;
    }
    return true;
}

Rect SdlPresenter::ToWindow(const Rect& r) const {
    if (averaged_) {
        const Rect c = scaler_.Covering(r);
        return {ox_ + c.left, oy_ + c.top, ox_ + c.right, oy_ + c.bottom};
    }
    const long long w = std::max(screen_.width, 1), h = std::max(screen_.height, 1);
    // Window pixel x shows screen pixel floor(x * w / dw): those that show [left, right).
    return {ox_ + CeilDiv(static_cast<long long>(r.left) * dw_, w), oy_ + CeilDiv(static_cast<long long>(r.top) * dh_, h),
            ox_ + CeilDiv(static_cast<long long>(r.right) * dw_, w), oy_ + CeilDiv(static_cast<long long>(r.bottom) * dh_, h)};
}

void SdlPresenter::Copy(const Rect& given, const Rect& wanted) {
    // A view shows part of the screen: only what lies on the surface is copied.
    const Rect out{std::max(wanted.left, 0), std::max(wanted.top, 0), std::min(wanted.right, surfaceW_), std::min(wanted.bottom, surfaceH_)};
    if (out.Empty()) return;
    Rect r = given;
    r.left += out.left - wanted.left;
    const Uint32 format = surface_->format->format;
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const Uint32 opaque = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    const int n = out.right - out.left;
    if (!direct) row_.resize(static_cast<size_t>(n));
    auto* base = static_cast<uint8_t*>(surface_->pixels);
    for (int y = out.top; y < out.bottom; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * surface_->pitch) + out.left;
        uint32_t* dst = direct ? line : row_.data();
        if (fb_.colors) {  // a palette screen: each index as the hardware palette shows it now
            const uint32_t* src = fb_.Row(identity_ ? y - oy_ : yFrom_[static_cast<size_t>(y - oy_)]);
            if (identity_) {
                ShownRow(fb_, src + r.left, n, dst);
            } else {
                const int* from = xFrom_.data() + (out.left - ox_);
                for (int i = 0; i < n; ++i) ShownRow(fb_, src + from[i], 1, dst + i);
            }
            for (int i = 0; opaque && i < n; ++i) dst[i] |= opaque;
        } else if (identity_) {
            const uint32_t* src = fb_.Row(y - oy_) + r.left;
            if (opaque) {
                for (int i = 0; i < n; ++i) dst[i] = src[i] | opaque;
            } else {
                std::memcpy(dst, src, sizeof(uint32_t) * static_cast<size_t>(n));
            }
        } else if (averaged_) {
            scaler_.Row(fb_, y - oy_, out.left - ox_, out.right - ox_, dst);
            if (opaque)
                for (int i = 0; i < n; ++i) dst[i] |= opaque;
        } else {
            const uint32_t* src = fb_.Row(yFrom_[static_cast<size_t>(y - oy_)]);
            const int* from = xFrom_.data() + (out.left - ox_);
            for (int i = 0; i < n; ++i) dst[i] = src[from[i]] | opaque;
        }
        if (!direct) SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB888, dst, n * 4, format, line, surface_->pitch);
    }
}

bool SdlPresenter::PresentLent(std::string* error) {
    // Asking SDL for the surface would make it again after a change of size and free the
    // screen's pixels: the window's size tells whether they are still the surface.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (stale_ || w != surfaceW_ || h != surfaceH_) {
        stale_ = true;
        return true;
    }
    out_.clear();
    if (whole_) {
        out_.push_back({0, 0, surfaceW_, surfaceH_});
    } else {
        for (const Rect& r : damage_.Rects()) out_.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    damage_.Clear();
    whole_ = false;
    if (SDL_UpdateWindowSurfaceRects(window_, out_.data(), static_cast<int>(out_.size())) != 0) {
        stale_ = true;  // SDL no longer takes this surface
        whole_ = true;
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

bool SdlPresenter::Present(std::string* error) {
    if (!Pending() || !fb_.pixels) return true;
    fb_.Settle();
    if (inLent_) return PresentLent(error);
    if (!Surface(error)) return false;
    const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
    out_.clear();
    if (whole_) {
        if (dw_ != surfaceW_ || dh_ != surfaceH_) SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
        Copy({0, 0, screen_.width, screen_.height}, {ox_, oy_, ox_ + dw_, oy_ + dh_});
        out_.push_back({0, 0, surfaceW_, surfaceH_});
    } else {
        for (const Rect& r : damage_.Rects()) {
            Rect o = ToWindow(r);
            Copy(r, o);
            o = {std::max(o.left, 0), std::max(o.top, 0), std::min(o.right, surfaceW_), std::min(o.bottom, surfaceH_)};
            if (o.Empty()) continue;
            out_.push_back({o.left, o.top, o.right - o.left, o.bottom - o.top});
        }
    }
    if (locked) SDL_UnlockSurface(surface_);
    damage_.Clear();
    whole_ = false;
    if (!out_.empty() && SDL_UpdateWindowSurfaceRects(window_, out_.data(), static_cast<int>(out_.size())) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace win16::display
