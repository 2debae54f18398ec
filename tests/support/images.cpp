#include "support/images.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace win16::test {

std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    gdi::Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
    for (size_t i = 0; i < surface.pixels.size(); ++i)
        surface.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return surface;
}

size_t DibStride(int width, int bitCount) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

std::vector<uint8_t> PackRows(int width, int height, int bitCount, const std::vector<uint32_t>& topDown) {
    size_t stride = DibStride(width, bitCount);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits.data() + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            uint32_t v = i < topDown.size() ? topDown[i] : 0;
            switch (bitCount) {
            case 1:
                if (v & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<uint8_t>(v);
                break;
            case 24:
                row[3 * x] = static_cast<uint8_t>(v);            // blue
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);   // green
                row[3 * x + 2] = static_cast<uint8_t>(v >> 16);  // red
                break;
            default:
                ADD_FAILURE() << "PackRows: no packing for " << bitCount << " bits";
                return bits;
            }
        }
    }
    return bits;
}

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

std::vector<uint8_t> EncodeBmp(const BmpFile& bmp) {
    bool core = bmp.headerSize == 12;
    size_t entrySize = core ? 3 : 4;
    size_t natural = 14 + (core ? 12 : bmp.headerSize) + bmp.palette.size() * entrySize + bmp.gap.size();
    uint32_t offBits = bmp.offBits.value_or(static_cast<uint32_t>(natural));
    size_t bitsAt = offBits > natural ? offBits : natural;
    uint32_t fileSize = bmp.fileSize.value_or(static_cast<uint32_t>(bitsAt + bmp.bits.size()));

    std::vector<uint8_t> out;
    Put16(out, bmp.type);
    Put32(out, fileSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, offBits);
    if (core) {
        Put32(out, 12);
        Put16(out, static_cast<uint16_t>(bmp.width));
        Put16(out, static_cast<uint16_t>(bmp.height));
        Put16(out, bmp.planes);
        Put16(out, bmp.bitCount);
    } else {
        Put32(out, bmp.headerSize);
        Put32(out, static_cast<uint32_t>(bmp.width));
        Put32(out, static_cast<uint32_t>(bmp.height));
        Put16(out, bmp.planes);
        Put16(out, bmp.bitCount);
        Put32(out, bmp.compression);
        Put32(out, bmp.sizeImage.value_or(static_cast<uint32_t>(bmp.bits.size())));
        Put32(out, static_cast<uint32_t>(bmp.xPelsPerMeter));
        Put32(out, static_cast<uint32_t>(bmp.yPelsPerMeter));
        Put32(out, bmp.clrUsed.value_or(0));
        Put32(out, bmp.clrImportant.value_or(0));
        // A longer header (a later format): the rest of it as zeros.
        while (out.size() < 14 + static_cast<size_t>(bmp.headerSize)) out.push_back(0);
    }
    for (uint32_t c : bmp.palette) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        if (!core) out.push_back(0);
    }
    out.insert(out.end(), bmp.gap.begin(), bmp.gap.end());
    out.resize(bitsAt, 0);
    out.insert(out.end(), bmp.bits.begin(), bmp.bits.end());
    return out;
}

bool WriteBmp(const std::string& path, const BmpFile& bmp) {
    std::vector<uint8_t> bytes = EncodeBmp(bmp);
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t colon = p.find(':', start);
        std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}
}  // namespace

std::string ImageMagickConverter() {
    std::string magick = OnPath("magick");
    return magick.empty() ? OnPath("convert") : magick;
}

int RunImageMagick(const std::vector<std::string>& args, std::string* output) {
    std::string tool = ImageMagickConverter();
    if (tool.empty()) return -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> all{tool};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace win16::test
