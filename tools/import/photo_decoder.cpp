#include "photo_decoder.h"

#include <vips/vips8>

#include <cstring>

namespace orvanel_import {

using vips::VImage;

namespace {

// A damaged file makes libvips warn once a tile; the failure is reported once, with the name.
void DropWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

Decoder::Decoder(const char* argv0) {
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, DropWarning, nullptr);
    ready_ = VIPS_INIT(argv0) == 0;
    // Photos come from anywhere: only the loaders libvips deems safe for untrusted files.
    if (ready_) vips_block_untrusted_set(TRUE);
}

Decoder::~Decoder() {
    if (ready_) vips_shutdown();
}

std::optional<Picture> Decoder::Decode(const std::string& path, Size screen, std::string& error) const {
    try {
        // thumbnail shrinks JPEG and WebP while decoding, then reduces with Lanczos 3; it applies
        // the EXIF orientation and converts embedded colour profiles to sRGB. A damaged file is
        // refused rather than shown half grey.
        VImage image = VImage::thumbnail(path.c_str(), screen.width,
                                         VImage::option()
                                             ->set("height", screen.height)
                                             ->set("size", VIPS_SIZE_DOWN)
                                             ->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB) image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{0, 0, 0}));
        if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() == 1) image = image.bandjoin({image, image});
        if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
        if (image.bands() != 3) {
            error = "has " + std::to_string(image.bands()) + " colour channels";
            return std::nullopt;
        }
        size_t size = 0;
        void* memory = image.write_to_memory(&size);
        Picture picture;
        picture.width = image.width();
        picture.height = image.height();
        picture.rgb.assign(static_cast<uint8_t*>(memory), static_cast<uint8_t*>(memory) + size);
        g_free(memory);
        if (picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
            error = "decoded to an unexpected size";
            return std::nullopt;
        }
        return picture;
    } catch (const vips::VError& e) {
        // libvips says which loader failed and why, over a few lines: keep the first.
        std::string what = e.what();
        while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
        size_t nl = what.find('\n');
        error = nl == std::string::npos ? what : what.substr(0, nl);
        if (error.empty()) error = "not a picture";
        return std::nullopt;
    }
}

}  // namespace orvanel_import
