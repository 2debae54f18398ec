// What orvanel-import reads: a photo with an Adobe RGB profile comes out as ImageMagick's
// colour-managed conversion to sRGB shows it, an untagged one exactly as it is; BMP (its kinds the
// saver shows), PPM, PGM, JPEG 2000, JPEG XL and SVG are imported; and hostile files (bombs,
// every format cut short, a format it does not read) end with a message saying what to do, in
// bounded memory, with control.ini untouched.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "import/import_fixture.h"

namespace {

using namespace import_test;
using namespace win16::test;

const char kSrgbProfile[] = "/usr/share/color/icc/ghostscript/srgb.icc";
const char kAdobeProfile[] = "/usr/share/color/icc/ghostscript/a98.icc";  // Adobe RGB (1998) compatible

class ImportFormatsTest : public ImportTest {
protected:
    // Runs libvips's command line (its encoders for JPEG 2000, JPEG XL, HEIF); false when it cannot.
    bool Vips(const std::vector<std::string>& args) {
        RunOptions vips;
        vips.binary = "/usr/bin/vips";
        vips.args = args;
        vips.scripted = false;
        return access(vips.binary.c_str(), X_OK) == 0 && RunOrvanel(vips).exitCode == 0;
    }
    std::string Bytes(const std::string& path) const {
        std::string bytes;
        win16::test::ReadWholeFile(path, bytes);
        return bytes;
    }
};

// The photo's colours in sRGB: within 0.5 % (of 255) of ImageMagick's conversion through the same
// profiles, while the same pixels taken as sRGB are far off (so the comparison can fail). An
// untagged PNG and JPEG come out exactly as ImageMagick reads them.
TEST_F(ImportFormatsTest, AdobeRgbPhotoIsConvertedToSrgbAndUntaggedOnesAreNot) {
    if (access(kSrgbProfile, R_OK) != 0 || access(kAdobeProfile, R_OK) != 0)
        GTEST_SKIP() << "no Adobe RGB profile (libgs-common)";
    ASSERT_NO_FATAL_FAILURE(Make("plain.png", {"-size", "600x400", "-seed", "7", "plasma:fractal", "-modulate", "100,160", "-depth", "8"}));
    ASSERT_NO_FATAL_FAILURE(Make("adobe.jpg", {Photo("plain.png"), "-profile", kSrgbProfile, "-profile", kAdobeProfile,
                                               "-quality", "95"}));
    ASSERT_NO_FATAL_FAILURE(Make("plain.jpg", {Photo("plain.png"), "-quality", "95"}));
    std::string described;
    win16::test::RunImageMagick({Photo("adobe.jpg"), "-format", "%[profile:icc]", "info:"}, &described);
    ASSERT_NE(described.find("A98"), std::string::npos) << "the fixture carries no Adobe RGB profile: " << described;

    RunResult r = Import({"--size", "640x480", Photo("adobe.jpg"), Photo("plain.png"), Photo("plain.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    std::optional<Rgb> ours = Decode(Win(listed[0]));
    std::optional<Rgb> managed = Decode(Photo("adobe.jpg"), {"-profile", kSrgbProfile});
    std::optional<Rgb> unmanaged = Decode(Photo("adobe.jpg"), {"+profile", "*"});
    ASSERT_TRUE(ours && managed && unmanaged);
    EXPECT_LE(Compare(*ours, *managed).mean, 0.005 * 255) << "against ImageMagick's colour-managed reading";
    EXPECT_GE(Compare(*unmanaged, *managed).mean, 0.01 * 255) << "the profile makes too little difference to show";

    for (size_t i : {1u, 2u}) {
        std::optional<Rgb> picture = Decode(Win(listed[i]));
        std::optional<Rgb> photo = Decode(Photo(i == 1 ? "plain.png" : "plain.jpg"));
        ASSERT_TRUE(picture && photo);
        EXPECT_EQ(Compare(*picture, *photo).max, 0) << listed[i] << ": an untagged photo is taken as it is";
    }
}

// Every format the man page names, each compared with the photo it was made from (or with
// ImageMagick's reading of the same file).
TEST_F(ImportFormatsTest, EveryFormatTheManPageNames) {
    ASSERT_NO_FATAL_FAILURE(Make("base.png", {"-size", "300x200", "-seed", "3", "plasma:fractal", "-depth", "8"}));
    const std::string base = Photo("base.png");
    // A 1-bit bitmap with the old 12-byte header and a 4-bit RLE one, written by our own writer.
    bmp::BmpFile core;
    core.width = 40, core.height = 30, core.bitCount = 1, core.headerSize = 12;
    core.palette = {0x102030, 0xF0E0D0};
    core.bits = bmp::PackRows(40, 30, 1, [](int x, int y) { return static_cast<uint32_t>((x / 5 + y / 5) % 2); });
    ASSERT_TRUE(bmp::WriteFile(Photo("core1.bmp"), bmp::EncodeBmp(core)));
    bmp::BmpFile rle4;
    rle4.width = 50, rle4.height = 20, rle4.bitCount = 4, rle4.compression = 2;
    for (uint32_t i = 0; i < 16; ++i) rle4.palette.push_back(i * 0x0F0F0F);
    std::vector<uint8_t> indices;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) indices.push_back(static_cast<uint8_t>((x / 7 + y) % 16));
    rle4.bits = bmp::EncodeRle(50, 20, 4, indices);
    ASSERT_TRUE(bmp::WriteFile(Photo("rle4.bmp"), bmp::EncodeBmp(rle4)));

    struct Case {
        const char* photo;
        std::function<bool()> make;
        std::string reference;  // compared with the picture; empty: the photo itself, as ImageMagick reads it
        int maxTolerance;
    } cases[] = {
        {"24bit.bmp", [&] { return RunImageMagick({base, "BMP3:" + Photo("24bit.bmp")}) == 0; }, base, 0},
        {"8bit.bmp", [&] { return RunImageMagick({base, "-colors", "100", "-type", "Palette", "BMP3:" + Photo("8bit.bmp")}) == 0; }, "", 0},
        {"rle8.bmp", [&] { return RunImageMagick({base, "-colors", "100", "-compress", "RLE", "BMP3:" + Photo("rle8.bmp")}) == 0; }, "", 0},
        {"core1.bmp", [] { return true; }, "", 0},
        {"rle4.bmp", [] { return true; }, "", 0},
        {"a.ppm", [&] { return RunImageMagick({base, Photo("a.ppm")}) == 0; }, base, 0},
        {"a.pgm", [&] { return RunImageMagick({base, "-colorspace", "Gray", Photo("a.pgm")}) == 0; }, "", 0},
        {"a.jp2", [&] { return Vips({"copy", base, Photo("a.jp2") + "[lossless]"}); }, base, 0},
        {"a.jxl", [&] { return Vips({"copy", base, Photo("a.jxl") + "[lossless]"}); }, base, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        ASSERT_TRUE(c.make()) << "the fixture could not be made";
        RunResult r = Import({"--size", "640x480", Photo(c.photo)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(Listed().size(), 1u);
        std::optional<Rgb> picture = Decode(Win(Listed()[0]));
        std::optional<Rgb> reference = Decode(c.reference.empty() ? Photo(c.photo) : c.reference);
        ASSERT_TRUE(picture && reference);
        EXPECT_LE(Compare(*picture, *reference).max, c.maxTolerance);
    }

    // SVG, drawn at its own size: a blue field with a yellow disc.
    win16::test::WriteWholeFile(Photo("drawing.svg"),
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                                "<rect width=\"400\" height=\"300\" fill=\"#3080C0\"/>"
                                "<circle cx=\"200\" cy=\"150\" r=\"100\" fill=\"#FFFF00\"/></svg>\n");
    RunResult r = Import({"--size", "640x480", Photo("drawing.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<Rgb> svg = Decode(Win(Listed()[0]));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->width, 400);
    EXPECT_EQ(svg->height, 300);
    const uint8_t* field = svg->At(10, 10);
    const uint8_t* disc = svg->At(200, 150);
    EXPECT_EQ((std::vector<int>{field[0], field[1], field[2]}), (std::vector<int>{0x30, 0x80, 0xC0}));
    EXPECT_EQ((std::vector<int>{disc[0], disc[1], disc[2]}), (std::vector<int>{0xFF, 0xFF, 0x00}));

    // A BMP larger than the screen is fitted as a JPEG is (Lanczos both).
    ASSERT_EQ(RunImageMagick({"-size", "2000x1500", "-seed", "9", "plasma:fractal", "BMP3:" + Photo("big.bmp")}), 0);
    r = Import({"--size", "640x480", Photo("big.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::optional<Rgb> fitted = Decode(Win(Listed()[0])), resized = Decode(Photo("big.bmp"), {"-resize", "640x480"});
    ASSERT_TRUE(fitted && resized);
    Difference d = Compare(*fitted, *resized);
    EXPECT_LE(d.mean, 1.5);
    EXPECT_LE(d.max, 24);
}

// A PNG of grey zeros: a small file of a great many pixels (rowsStored of them written).
std::string ZeroPng(uint32_t width, uint32_t height, uint32_t rowsStored) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
        std::string body = std::string(type, 4) + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    std::string ihdr = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<Bytef> row(width + 1, 0), out(1 << 16);
    std::string idat;
    for (uint32_t y = 0; y <= rowsStored; ++y) {
        bool last = y == rowsStored;
        z.next_in = row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

// A BI_RLE8 bitmap of width x height black pixels in runs of 255: 2 bytes a run.
std::string BlackRle8(int width, int height) {
    std::vector<uint8_t> bits;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) bits.insert(bits.end(), {static_cast<uint8_t>(std::min(left, 255)), 0});
        bits.insert(bits.end(), {0, 0});
    }
    bits.insert(bits.end(), {0, 1});
    bmp::BmpFile file;
    file.width = width, file.height = height, file.bitCount = 8, file.compression = 1;
    file.palette.assign(256, 0);
    file.bits = std::move(bits);
    std::vector<uint8_t> bytes = bmp::EncodeBmp(file);
    return std::string(bytes.begin(), bytes.end());
}

// Hostile files, one at a time into a Windows directory with a list: each is refused with a
// line naming it and saying what to do, the run ends "no picture imported", in bounded memory,
// and control.ini, the pictures and the directory are as they were.
TEST_F(ImportFormatsTest, HostileFilesAreRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(Make("good.png", {"-size", "300x200", "-seed", "4", "plasma:fractal", "-depth", "8"}));
    const std::string good = Photo("good.png");
    // Every format, whole, to be cut short below.
    struct Whole {
        const char* photo;
        std::function<bool()> make;
    } wholes[] = {
        {"whole.jpg", [&] { return RunImageMagick({good, "-quality", "90", Photo("whole.jpg")}) == 0; }},
        {"whole.png", [&] { return RunImageMagick({good, Photo("whole.png")}) == 0; }},
        {"whole.webp", [&] { return RunImageMagick({good, Photo("whole.webp")}) == 0; }},
        {"whole.tif", [&] { return RunImageMagick({good, Photo("whole.tif")}) == 0; }},
        {"whole.gif", [&] { return RunImageMagick({good, "-colors", "64", Photo("whole.gif")}) == 0; }},
        {"whole.bmp", [&] { return RunImageMagick({good, "BMP3:" + Photo("whole.bmp")}) == 0; }},
        {"wholerle.bmp", [&] { return RunImageMagick({good, "-colors", "100", "-compress", "RLE", "BMP3:" + Photo("wholerle.bmp")}) == 0; }},
        {"whole.ppm", [&] { return RunImageMagick({good, Photo("whole.ppm")}) == 0; }},
        {"whole.jp2", [&] { return Vips({"copy", good, Photo("whole.jp2")}); }},
        {"whole.jxl", [&] { return Vips({"copy", good, Photo("whole.jxl")}); }},
        {"whole.heic", [&] { return Vips({"copy", good, Photo("whole.heic")}); }},
        {"whole.svg", [&] {
             return win16::test::WriteWholeFile(Photo("whole.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                                                                    "height=\"200\"><rect width=\"300\" height=\"200\" fill=\"red\"/></svg>\n");
         }},
    };
    struct Hostile {
        std::string photo;
        std::string said;  // in the line that names it
    };
    std::vector<Hostile> hostile;
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.photo);
        if (!w.make()) {
            ASSERT_NE(std::string(w.photo), "whole.jpg") << "ImageMagick cannot write the fixtures";
            continue;  // an encoder this libvips lacks (HEIF, JPEG XL)
        }
        std::string bytes = Bytes(Photo(w.photo));
        std::string cut = std::string("cut") + (w.photo + 5);
        win16::test::WriteWholeFile(Photo(cut), bytes.substr(0, bytes.size() / 2));
        hostile.push_back({cut, "cut short"});
    }
    // Bombs: far more pixels than the tool reads, in a few bytes.
    win16::test::WriteWholeFile(Photo("bomb.png"), ZeroPng(100000, 100000, 4));
    hostile.push_back({"bomb.png", "more than orvanel-import reads"});
    win16::test::WriteWholeFile(Photo("bomb.bmp"), BlackRle8(30000, 30000).substr(0, 1 << 16));
    hostile.push_back({"bomb.bmp", "more than orvanel-import reads"});
    {
        std::string jpeg = Bytes(Photo("whole.jpg"));
        size_t sof = jpeg.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        jpeg.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");  // 65000 x 65000
        win16::test::WriteWholeFile(Photo("bomb.jpg"), jpeg);
        hostile.push_back({"bomb.jpg", "more than orvanel-import reads"});
    }
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (char e = 'b'; e <= 'j'; ++e) {
        laughs += std::string("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(e - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"><text>&j;</text></svg>\n";
    win16::test::WriteWholeFile(Photo("laughs.svg"), laughs);
    hostile.push_back({"laughs.svg", "damaged"});
    // A format only ImageMagick's loader reads, which stays blocked.
    ASSERT_EQ(RunImageMagick({good, Photo("layers.psd")}), 0);
    hostile.push_back({"layers.psd", "not a photo format orvanel-import reads"});
    win16::test::WriteWholeFile(Photo("notes.jpg"), "not a photo\n");
    hostile.push_back({"notes.jpg", "import another copy"});

    const std::string control = "[ScreenSaver.ORVANEL]\r\nSpeed=20\r\nBITMAP1=mine.bmp\r\n[ScreenSaver]\r\nPassword=X\r\n";
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("control.ini"), control));
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("mine.bmp"), "the user's own picture"));
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.photo);
        RunResult r = Import({"--size", "640x480", Photo(h.photo)});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        size_t line = r.err.find(Photo(h.photo) + ": not imported: ");
        ASSERT_NE(line, std::string::npos) << r.err;
        std::string said = r.err.substr(line, r.err.find('\n', line) - line);
        EXPECT_NE(said.find(h.said), std::string::npos) << said;
        EXPECT_NE(r.err.find("no picture imported"), std::string::npos) << r.err;
        // The sanitizers' own memory included; a decoded bomb would take gigabytes.
        EXPECT_LT(r.peakResidentKb, 400 * 1024);
        EXPECT_EQ(Bytes(Win("control.ini")), control);
        EXPECT_EQ(Files(), std::vector<std::string>{"mine.bmp"});
    }
}

// Large but real pictures in small files (144 and 64 megapixels of black) are imported within a
// bound on memory: the PNG is read a strip at a time, the bitmap once.
TEST_F(ImportFormatsTest, LargePicturesInSmallFilesImportInBoundedMemory) {
    struct Case {
        const char* photo;
        std::string bytes;
        long maxResidentKb;
    } cases[] = {
        {"zeros.png", ZeroPng(12000, 12000, 12000), 300 * 1024},
        {"black.bmp", BlackRle8(8000, 8000), 800 * 1024},  // 4 bytes a pixel decoded, 256 MB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photo);
        ASSERT_TRUE(win16::test::WriteWholeFile(Photo(c.photo), c.bytes));
        RunResult r = Import({"--size", "640x480", Photo(c.photo)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LT(r.peakResidentKb, c.maxResidentKb);
        std::optional<Rgb> picture = Decode(Win(Listed().at(0)));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 480);
        EXPECT_EQ(picture->height, 480);
        EXPECT_EQ(*std::max_element(picture->bytes.begin(), picture->bytes.end()), 0);
    }
}

}  // namespace
