#include "photo_decoder.h"

#include <vips/vips8>

#include <algorithm>
#include <cstring>

#include "bmp_photo.h"

namespace orvanel_import {

using vips::VImage;

const char kFormatsRead[] =
    "JPEG, PNG, WebP, TIFF, HEIF, AVIF, GIF, BMP, PPM, PGM, PBM, JPEG 2000, JPEG XL and SVG";

bool HasPhotoExtension(const std::string& name) {
    static const char* const kExtensions[] = {"jpg",  "jpeg", "jpe", "jfif", "png", "webp", "tif", "tiff", "heic",
                                              "heif", "avif", "gif", "bmp",  "dib", "jp2",  "j2k", "j2c",  "jpc",
                                              "jpf",  "jpx",  "jxl", "ppm",  "pgm", "pbm",  "pnm", "svg",  "svgz"};
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::find_if(std::begin(kExtensions), std::end(kExtensions),
                        [&](const char* e) { return ext == e; }) != std::end(kExtensions);
}

namespace {

// A damaged file makes libvips warn once a tile; the failure is reported once, with the name.
void DropWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips's own loaders that it marks untrusted only because they are less fuzzed than the
// main ones; each is a small parser of its own or a library Debian keeps patched. The others
// stay blocked: ImageMagick's (a hundred formats, some able to run programs), PDF, FITS, MAT,
// OpenSlide, OpenEXR, Radiance, Analyze, CSV, matrix, raw and vips files.
const char* const kAllowedLoaders[] = {
    "VipsForeignLoadPpm",   // PPM, PGM, PBM, PNM, PFM
    "VipsForeignLoadJp2k",  // JPEG 2000 (OpenJPEG)
    "VipsForeignLoadJxl",   // JPEG XL (libjxl)
    "VipsForeignLoadSvg",   // SVG (librsvg), drawn at the screen's size
};

std::string FirstLine(std::string what) {
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
    size_t nl = what.find('\n');
    return nl == std::string::npos ? what : what.substr(0, nl);
}

// What libvips says, put as what a user can do about it. A file that only a blocked loader would
// take, or none, is damaged when its name promises a format that is read.
std::string Explain(const std::string& path, const std::string& vipsMessage) {
    std::string line = FirstLine(vipsMessage);
    bool unread = line.find("is not a known file format") != std::string::npos ||
                  line.find("operation is blocked") != std::string::npos;
    if (unread && HasPhotoExtension(path))
        return "damaged, cut short, or not the kind of photo its name says; import another copy of the photo";
    if (unread)
        return std::string("not a photo format orvanel-import reads (it reads ") + kFormatsRead +
               "); save it as PNG or JPEG with an image editor first";
    if (line.empty()) return "not a picture";
    return "damaged or cut short (" + line + "); import another copy of the photo";
}

// The loader libvips picks for the file (its type name, VipsForeignLoad...), from its start.
std::string LoaderFor(const std::string& path) {
    const char* name = vips_foreign_find_load(path.c_str());
    vips_error_clear();
    return name ? name : "";
}

// Converts an image carrying a colour profile to sRGB; one without is taken to be sRGB as it is.
// A profile lcms cannot use is ignored (the photo is then read as sRGB), as browsers do.
VImage ToSrgb(VImage image) {
    if (vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) != 0) {
        try {
            VImage converted = image.icc_transform("srgb", VImage::option()
                                                               ->set("embedded", true)
                                                               ->set("intent", VIPS_INTENT_RELATIVE)
                                                               ->set("depth", 8));
            return converted;
        } catch (const vips::VError&) {
            vips_error_clear();
        }
    }
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB) image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    return image;
}

}  // namespace

Decoder::Decoder(const char* argv0) {
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, DropWarning, nullptr);
    ready_ = VIPS_INIT(argv0) == 0;
    if (!ready_) return;
    // Photos come from anywhere: only the loaders that are safe for strangers' files.
    vips_block_untrusted_set(TRUE);
    for (const char* loader : kAllowedLoaders) vips_operation_block_set(loader, FALSE);
    // Each photo is read once: nothing is worth keeping.
    vips_cache_set_max(0);
}

Decoder::~Decoder() {
    if (ready_) vips_shutdown();
}

void Decoder::SetThreadsPerPhoto(int threads) const {
    if (ready_ && threads > 0) vips_concurrency_set(threads);
}

void Decoder::ThreadDone() const {
    if (ready_) vips_thread_shutdown();
}

std::optional<Picture> Decoder::Decode(const std::string& path, Size screen, std::string& error) const {
    vips_error_clear();  // only this photo's reason, should it fail
    try {
        // thumbnail shrinks JPEG, WebP, JPEG 2000 and SVG while decoding, then reduces with
        // Lanczos 3 and applies the EXIF orientation. A damaged file is refused rather than shown
        // half grey.
        auto fit = [&] {
            return VImage::option()
                ->set("height", screen.height)
                ->set("size", VIPS_SIZE_DOWN)
                ->set("fail_on", VIPS_FAIL_ON_ERROR);
        };
        VImage image;
        bool jp2k = false;
        std::optional<win16::gdi::Surface> bmp;
        if (LooksLikeBmp(path)) {
            bmp = ReadBmp(path, kMaxBmpPixels, error);
            if (!bmp) return std::nullopt;
            // 0x00RRGGBB in memory: blue, green, red, zero.
            VImage bgrx = VImage::new_from_memory(bmp->pixels.data(), bmp->pixels.size() * 4, bmp->width,
                                                  bmp->height, 4, VIPS_FORMAT_UCHAR);
            VImage rgb = VImage::bandjoin({bgrx.extract_band(2), bgrx.extract_band(1), bgrx.extract_band(0)});
            rgb = rgb.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            // A box average first, down to two to four times the screen, as shrink-on-load does for
            // JPEG: Lanczos over the whole of a large bitmap is slow.
            int k = std::min(bmp->width / screen.width, bmp->height / screen.height) / 2;
            if (k >= 2) rgb = rgb.shrink(k, k);
            image = rgb.thumbnail_image(screen.width, fit());
        } else {
            std::string loader = LoaderFor(path);
            // Vector images are drawn at the screen's size; raster ones are checked first.
            if (loader.rfind("VipsForeignLoadSvg", 0) != 0) {
                VImage header = VImage::new_from_file(path.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
                uint64_t pixels = static_cast<uint64_t>(header.width()) * static_cast<uint64_t>(header.height());
                if (pixels > kMaxPhotoPixels) {
                    error = "a photo of " + std::to_string(header.width()) + " x " + std::to_string(header.height()) +
                            " pixels, more than orvanel-import reads (" + std::to_string(kMaxPhotoPixels >> 20) +
                            " megapixels); make it smaller first";
                    return std::nullopt;
                }
            }
            // libvips 8.14's thumbnail halves a JPEG 2000 image that needs no shrinking at all:
            // one that fits is only turned upright.
            VImage whole;
            jp2k = loader.rfind("VipsForeignLoadJp2k", 0) == 0;
            if (jp2k) {
                whole = VImage::new_from_file(path.c_str(), VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
                if (whole.width() > screen.width || whole.height() > screen.height) whole = VImage();
            }
            image = whole.is_null() ? VImage::thumbnail(path.c_str(), screen.width, fit()) : whole.autorot();
        }
        image = ToSrgb(image);
        if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{0, 0, 0}));
        // Deeper integer pixels still labelled sRGB (16-bit JPEG 2000) keep their top 8 bits.
        if (image.format() == VIPS_FORMAT_USHORT || image.format() == VIPS_FORMAT_UINT)
            image = image.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true));
        else if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() == 1) image = VImage::bandjoin({image, image, image});
        if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
        if (image.bands() != 3) {
            error = "has " + std::to_string(image.bands()) + " colour channels";
            return std::nullopt;
        }
        size_t size = 0;
        void* memory = image.write_to_memory(&size);
        // libvips 8.14's JPEG 2000 loader now and then finishes a cut-short file after logging
        // its errors (about 1 in 100 runs under load): for it, an error logged is a refusal.
        // Beside other photos the text may be theirs, and the caller decodes this one again alone.
        if (const char* said = vips_error_buffer(); jp2k && said && *said) {
            g_free(memory);
            error = Explain(path, said);
            vips_error_clear();
            return std::nullopt;
        }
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
        error = Explain(path, e.what());
        vips_error_clear();
        return std::nullopt;
    }
}

}  // namespace orvanel_import
