/*
 * Turns a bitmap file into a surface by checking its bytes before the gdi code converts them.
 * ReadBmp maps the file and gives the mapping to DecodeBmp, which checks the header, the colour
 * table and the pixel bytes in that order. The surface is made and filled once all of them fit in
 * the file; a refusal returns nullopt with the reason in error.
 */
#include "bmp_photo.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "gdi/dib.h"
#include "gdi/objects.h"
#include "kernel/unique_fd.h"

namespace orvanel_import {
namespace {

using win16::kernel::UniqueFd;

constexpr size_t kFileHeader = 14;

// The top byte is cast first, because 0x80 or more shifted left by 24 does not fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The file mapped for reading: a large bitmap costs no copy of its bytes.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        size_ = static_cast<size_t>(st.st_size);
        if (size_ == 0) return;
        // The mapping stays valid after the descriptor is closed at the end of the constructor.
        void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (p != MAP_FAILED) data_ = static_cast<const uint8_t*>(p);
    }
    ~MappedFile() {
        if (data_) munmap(const_cast<uint8_t*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return data_ ? size_ : 0; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

bool LooksLikeBmp(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char magic[2];
    return fd && read(fd.get(), magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
}

std::optional<win16::gdi::Surface> ReadBmp(const std::string& path, uint64_t maxPixels, std::string& error) {
    // Cleared so that an old error is not reported: an empty file or a folder fails without
    // setting errno and is given as EIO.
    errno = 0;
    MappedFile file(path);
    if (!file.data()) {
        error = std::string("cannot read it: ") + std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return DecodeBmp(file.data(), file.size(), maxPixels, error);
}

std::optional<win16::gdi::Surface> DecodeBmp(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error) {
    using namespace win16::gdi;
    if (!data || size < kFileHeader + 16) {
        error = "a BMP file cut short in its header";
        return std::nullopt;
    }
    const uint8_t* info = data + kFileHeader;
    const size_t afterHeader = size - kFileHeader;
    uint32_t headerSize = U32(info);
    DibInfo dib;
    // ParseDib gets a pointer and no length, so the size the header claims has to fit in the file
    // before the call.
    if (headerSize > afterHeader) {
        error = "a BMP file cut short in its header";
        return std::nullopt;
    }
    if (!ParseDib(info, dib)) {
        error = "a kind of BMP the saver does not show (it shows 1, 4, 8 and 24 bits a pixel, plain or RLE); "
                "save it as a 24-bit BMP or as PNG first";
        return std::nullopt;
    }
    // Multiplied in 64 bits, since 65536 x 65536 would come to 0 in 32, and checked before the
    // surface is made.
    if (static_cast<uint64_t>(dib.width) * static_cast<uint64_t>(dib.height) > maxPixels) {
        error = "a BMP of " + std::to_string(dib.width) + " x " + std::to_string(dib.height) +
                " pixels, more than orvanel-import reads (" + std::to_string(maxPixels / 1000000) + " megapixels)";
        return std::nullopt;
    }
    size_t table = dib.headerSize + ColorTableBytes(dib, DIB_RGB_COLORS);
    if (table > afterHeader) {
        error = "a BMP file cut short in its colour table";
        return std::nullopt;
    }
    // The bits start where the file header says, else right after the colour table.
    uint32_t offBits = U32(data + 10);
    // An offset into the headers or past the end is ignored. A 40-byte header with 256 four-byte
    // colours makes table 1064, so an offset of 0 puts the bits at 1078. Either choice is at most
    // size, so the subtraction below cannot wrap.
    size_t bitsAt = offBits >= kFileHeader + table && offBits <= size ? offBits : kFileHeader + table;
    const size_t available = size - bitsAt;
    const bool rle = dib.compression != BI_RGB;
    // RLE rows have no fixed length: the header's size counts, or all that is left when that is 0.
    const size_t need = rle ? (dib.sizeImage ? dib.sizeImage : available) : dib.stride * static_cast<size_t>(dib.height);
    if (need > available) {
        error = "a BMP file cut short: it holds " + std::to_string(available) + " of the " + std::to_string(need) +
                " bytes of pixels its header gives";
        return std::nullopt;
    }
    // ConvertRle is passed no length of its own, so dib has to carry it.
    if (rle) dib.sizeImage = static_cast<DWORD>(need);

    PaletteObj noPalette;
    uint32_t lut[256];
    BuildLut(dib, DIB_RGB_COLORS, noPalette, false, lut);
    Surface pixels(dib.width, dib.height);
    const uint8_t* bits = data + bitsAt;
    if (rle)
        ConvertRle(dib, bits, 0, static_cast<UINT>(dib.height), lut, false, pixels, 0, 0);
    else
        ConvertRows(dib, bits, 0, static_cast<UINT>(dib.height), lut, false, pixels, 0);
    return pixels;
}

}  // namespace orvanel_import
