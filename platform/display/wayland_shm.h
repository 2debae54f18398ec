// A shared-memory picture for a Wayland surface: XRGB8888 pixels (the screen's own format, so
// the screen can be drawn in it directly), rows back to back, in a memory file the compositor
// maps too.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "wayland_object.h"

namespace win16::display {

class ShmBuffer {
public:
    // Null with the reason in `error` when the memory cannot be had.
    // `alpha` makes ARGB8888 pixels (a cursor's clear ones), else XRGB8888.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, std::string& error, bool alpha = false);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    uint32_t* Pixels() const { return pixels_; }
    wl_buffer* Buffer() const { return buffer_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Fill(uint32_t colour);

    struct Made {};  // only Create makes one
    explicit ShmBuffer(Made) {}

private:

    WaylandPtr<wl_buffer> buffer_;
    uint32_t* pixels_ = nullptr;
    size_t bytes_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace win16::display
