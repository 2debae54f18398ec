// orvanel-import as a user runs it: photos made by ImageMagick (an EXIF-rotated JPEG, a PNG with
// transparency, a WebP, a 6000 x 4000 photo) become 24-bit bitmaps that fit the screen, compared
// with ImageMagick's own orientation and resize; control.ini lists them and the headless saver
// shows each. Then the limits: sixteen photos, a corrupt one, files it did not make, a list that
// cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program/config_scenario.h"
#include "support/imagemagick.h"
#include "support/images.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"
#include "import/import_fixture.h"

namespace {

using namespace import_test;
using namespace win16::test;

struct Expected {
    const char* photo;
    const char* picture;                    // its name
    int width, height;                      // the picture's size
    std::vector<std::string> imageMagick;   // ImageMagick's own way to the same picture
    double meanTolerance;                   // per channel, of 255
    int maxTolerance;
};

// The four kinds of photo for a 1024 x 768 screen, with the Windows directory the saver uses by
// default (no WIN16_WINDIR, HOME an empty folder) and the screen size it reads (WIN16_SCREEN).
TEST_F(ImportTest, FourPhotosBecomePicturesTheSaverShows) {
    TempDir home;
    windir_ = home / ".config/orvanel";
    windirVariable_ = false;
    // A 600 x 400 picture whose top left corner is red, stored on its side: EXIF orientation 6
    // ("RightTop") says it is shown turned a quarter clockwise, 400 wide and 600 high.
    ASSERT_NO_FATAL_FAILURE(Make("1-turned.jpg", {"-size", "600x400", "gradient:white-navy", "-fill", "red", "-draw",
                                                  "rectangle 0,0 199,99", "-quality", "95"}));
    RunOptions exiftool;
    exiftool.binary = "/usr/bin/exiftool";
    exiftool.args = {"-q", "-overwrite_original", "-n", "-Orientation=6", Photo("1-turned.jpg")};
    exiftool.scripted = false;
    RunResult tagged = RunOrvanel(exiftool);
    ASSERT_EQ(tagged.exitCode, 0) << tagged.out << tagged.err;
    std::string orientation;
    win16::test::RunImageMagick({Photo("1-turned.jpg"), "-format", "%[orientation]", "info:"}, &orientation);
    ASSERT_EQ(orientation, "RightTop");
    // Transparent around a green disc, a half-transparent orange corner.
    ASSERT_NO_FATAL_FAILURE(Make("2-alpha.png", {"-size", "500x300", "xc:none", "-fill", "#40C040", "-draw",
                                                 "circle 250,150 250,20", "-fill", "#FF800080", "-draw",
                                                 "rectangle 0,0 120,80"}));
    ASSERT_NO_FATAL_FAILURE(Make("3-plasma.webp", {"-size", "800x600", "-seed", "3", "plasma:fractal", "-quality", "90"}));
    ASSERT_NO_FATAL_FAILURE(Make("4-big.jpg", {"-size", "6000x4000", "-seed", "4", "plasma:fractal",
                                               "-quality", "92"}));
    const Expected expected[] = {
        {"1-turned.jpg", "1-TURNED.BMP", 400, 600, {"-auto-orient"}, 0.5, 2},
        {"2-alpha.png", "2-ALPHA.BMP", 500, 300, {"-background", "black", "-flatten"}, 0.5, 2},
        {"3-plasma.webp", "3-PLASMA.BMP", 800, 600, {}, 0.5, 2},
        // Lanczos both; one run measured a mean of 0.6 and a largest difference of 5.
        {"4-big.jpg", "4-BIG.BMP", 1024, 683, {"-resize", "1024x768"}, 1.5, 16},
    };

    RunResult r = Import({"photos"}, {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""}, {"WIN16_SCREEN", "1024x768"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress line when stderr is not a terminal";
    struct stat st;
    ASSERT_EQ(stat(windir_.c_str(), &st), 0) << "the default Windows directory was not made";
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 4u) << r.out;
    EXPECT_EQ(IniValue(List(), "BITMAP5"), "") << "the rest of the list is free";
    EXPECT_EQ(Files(), (std::vector<std::string>{listed.begin(), listed.end()})) << "nothing else was written";

    std::vector<Rgb> pictures;
    for (size_t i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.photo);
        const std::string& name = listed[i];
        EXPECT_EQ(name, e.picture) << "named after the photo, in 8.3 letters";
        BmpHeaders h = ReadHeaders(Win(name));
        EXPECT_EQ(h.type, 0x4D42);
        EXPECT_EQ(h.headerSize, 40u);
        EXPECT_EQ(h.bitCount, 24);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.width, e.width);
        EXPECT_EQ(h.height, e.height);
        EXPECT_LE(h.width, 1024);
        EXPECT_LE(h.height, 768);
        std::optional<Rgb> ours = Decode(Win(name));
        std::optional<Rgb> theirs = Decode(Photo(e.photo), e.imageMagick);
        ASSERT_TRUE(ours && theirs);
        Difference d = Compare(*ours, *theirs);
        EXPECT_LE(d.mean, e.meanTolerance) << "against ImageMagick's " << theirs->width << "x" << theirs->height;
        EXPECT_LE(d.max, e.maxTolerance);
        pictures.push_back(*ours);
    }
    // Upright: the red corner is now at the top right.
    const uint8_t* corner = pictures[0].At(399 - 40, 40);
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 60);
    const uint8_t* other = pictures[0].At(40, 40);
    EXPECT_LT(other[0], 60) << "the top left corner is the navy end of the gradient";
    EXPECT_GT(other[2], 100);
    // Transparent is black; the half-transparent orange is half as bright.
    const uint8_t* outside = pictures[1].At(5, 295);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    const uint8_t* half = pictures[1].At(10, 10);
    EXPECT_NEAR(half[0], 128, 3);
    EXPECT_NEAR(half[1], 64, 3);
    EXPECT_EQ(half[2], 0);

    // The saver, started as a user would (no WIN16_WINDIR), shows each picture in turn.
    std::string control;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("control.ini"), control));
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("control.ini"), control + "Speed=10\r\n"));
    std::vector<std::string> steps;
    for (int i = 1; i <= 4; ++i) {
        steps.push_back("wait 10000");
        steps.push_back("shot " + (work_ / ("shot" + std::to_string(i) + ".png")));
    }
    steps.push_back("key SPACE");
    RunOptions saver;
    saver.args = {"/s"};
    saver.width = 1024;
    saver.height = 768;
    saver.workingDir = work_.Path();
    saver.env = {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", ""}};
    saver.script = steps;
    r = RunOrvanel(saver);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].photo);
        auto shot = win16::test::ReadPng(work_ / ("shot" + std::to_string(i + 1) + ".png"));
        ASSERT_TRUE(shot.has_value());
        Rgb shown = Placed(*shot, pictures[i].width, pictures[i].height);
        EXPECT_EQ(Compare(shown, pictures[i]).max, 0) << "the saver shows the picture as written";
    }
}

// The saver shows fifteen pictures: the sixteenth photo is named and left out, with exit 1, and
// no picture is made for it.
TEST_F(ImportTest, SixteenPhotosListFifteenAndNameTheSixteenth) {
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(16));
    RunResult r = Import({"--size", "640x480", "photos"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("at most 15 pictures"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("listed 15"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("left out 1:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("p16.png"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("p15.png"), std::string::npos) << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(Files().size(), 15u) << "a picture made for the sixteenth";
    // In order: the fifteenth picture has the fifteenth photo's colour.
    std::optional<Rgb> last = Decode(Win(listed[14]));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->At(0, 0)[0], 15 * 15);
    EXPECT_EQ(last->At(0, 0)[1], 255 - 15 * 15);
}

// --add lists the new pictures after the ones already there, and takes only what room is left.
TEST_F(ImportTest, AddListsAfterTheOthersUpToFifteen) {
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(4));
    win16::test::WriteWholeFile(Win("control.ini"), "[ScreenSaver.ORVANEL]\r\nSpeed=20\r\nBITMAP1=mine.bmp\r\n"
                                                    "BITMAP2=none\r\nBITMAP3=other.bmp\r\n[ScreenSaver]\r\nPassword=X\r\n");
    RunResult r = Import({"--size", "640x480", "--add", Photo("p01.png"), Photo("p02.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0], "mine.bmp");
    EXPECT_EQ(listed[1], "none");
    EXPECT_EQ(listed[2], "other.bmp");
    EXPECT_EQ(IniValue(List(), "Speed"), "20");
    std::string text;
    win16::test::ReadWholeFile(Win("control.ini"), text);
    EXPECT_EQ(IniValue(ParseIni(text)["ScreenSaver"], "Password"), "X");

    // Room for two more after the thirteenth: the third and fourth photos are left out.
    std::string thirteen = "[ScreenSaver.ORVANEL]\r\n";
    for (int i = 1; i <= 13; ++i) thirteen += "BITMAP" + std::to_string(i) + "=x" + std::to_string(i) + ".bmp\r\n";
    win16::test::WriteWholeFile(Win("control.ini"), thirteen);
    r = Import({"--size", "640x480", "--add", "photos"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("listed 2 after the 13 already listed, left out 2:"), std::string::npos) << r.err;
    EXPECT_EQ(Listed().size(), 15u);
    EXPECT_EQ(Listed()[12], "x13.bmp");
    // No room left: a folder of many more names ten of them, counts the rest, changes nothing.
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(28));
    std::string full;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("control.ini"), full));
    r = Import({"--size", "640x480", "--add", "photos"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("listed 0 after the 15 already listed, left out 28:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("p10.png\n  and 18 more\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("p11.png"), std::string::npos) << r.err;
    std::string after;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("control.ini"), after));
    EXPECT_EQ(after, full);

    // Without --add the list is replaced, and the pictures of ours it no longer names go.
    r = Import({"--size", "640x480", Photo("p03.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Files(), std::vector<std::string>{Listed()[0]});
    // The same photo again, for another screen: its picture is made again under the same name.
    std::string name = Listed()[0];
    r = Import({"--size", "32x24", Photo("p03.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listed(), std::vector<std::string>{name});
    EXPECT_EQ(Files(), std::vector<std::string>{name});
    EXPECT_EQ(ReadHeaders(Win(name)).width, 32);
}

// A damaged JPEG and a file that is no picture at all are named with the reason; the others are
// imported and listed in order.
TEST_F(ImportTest, ACorruptPhotoIsNamedAndTheOthersImported) {
    ASSERT_NO_FATAL_FAILURE(Make("a.jpg", {"-size", "320x200", "-seed", "1", "plasma:fractal"}));
    ASSERT_NO_FATAL_FAILURE(Make("c.png", {"-size", "100x100", "xc:gold"}));
    std::string jpeg;
    ASSERT_TRUE(win16::test::ReadWholeFile(Photo("a.jpg"), jpeg));
    win16::test::WriteWholeFile(Photo("b-cut.jpg"), jpeg.substr(0, jpeg.size() / 3));
    win16::test::WriteWholeFile(Photo("b-text.jpg"), "this is not a photo\n");
    RunResult r = Import({"--size", "640x480", "photos"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const char* name : {"b-cut.jpg", "b-text.jpg"}) {
        size_t at = r.err.find(std::string("photos/") + name + ": not imported: ");
        EXPECT_NE(at, std::string::npos) << r.err;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one line a photo:\n" << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(Decode(Win(listed[0]))->width, 320);
    EXPECT_EQ(Decode(Win(listed[1]))->width, 100);
    EXPECT_EQ(Files().size(), 2u);
}

// Files it did not make stay as they are, even under a name of its pattern; when the list
// cannot be written, control.ini stays as it was and no picture is left behind.
TEST_F(ImportTest, NeverTouchesOtherFilesAndKeepsTheListOnFailure) {
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(2));
    win16::test::WriteWholeFile(Win("orv00001.bmp"), "the user's own file");
    RunResult r = Import({"--size", "640x480", "photos"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string mine;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("orv00001.bmp"), mine));
    EXPECT_EQ(mine, "the user's own file");
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "orv00001.bmp"), 0);
    // Importing again replaces the list; the user's file is still not ours to remove.
    r = Import({"--size", "640x480", Photo("p02.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(Win("orv00001.bmp")));

    std::string before;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("control.ini"), before));
    std::vector<std::string> filesBefore = Files();
    ASSERT_EQ(chmod(Win("control.ini").c_str(), 0444), 0);
    r = Import({"--size", "640x480", "photos"});
    chmod(Win("control.ini").c_str(), 0644);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("control.ini is read-only"), std::string::npos) << r.err;
    std::string after;
    ASSERT_TRUE(win16::test::ReadWholeFile(Win("control.ini"), after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Files(), filesBefore) << "no picture or temporary file left behind";
}

// The command line: what it refuses, and --help.
TEST_F(ImportTest, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* said;  // in stdout for exit 0, else in stderr
    } cases[] = {
        {{"--help"}, 0, "Usage: orvanel-import"},
        {{"--version"}, 0, "orvanel-import 1."},
        {{}, 2, "no photos or folders given"},
        {{"--size", "640"}, 2, "--size 640: not WIDTHxHEIGHT"},
        {{"--size", "0x480", "photos"}, 2, "not WIDTHxHEIGHT"},
        {{"--size", "40000x480", "photos"}, 2, "not WIDTHxHEIGHT"},
        {{"--size"}, 2, "--size needs a screen size"},
        {{"--shrink", "photos"}, 2, "unknown option --shrink"},
        {{"--seed"}, 2, "--seed needs a number"},
        {{"--seed", "12x", "photos"}, 2, "--seed 12x: not a number"},
        {{"--seed", "18446744073709551616", "photos"}, 2, "not a number from 0 to 18446744073709551615"},
        {{"--size", "640x480", "missing.jpg"}, 1, "missing.jpg: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        RunResult r = Import(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string& text = c.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(Win("control.ini"))) << "none of them wrote the list";

    // A Windows directory named by WIN16_WINDIR is not made: a mistyped one writes nothing.
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(1));
    RunResult r = Import({"--size", "640x480", "photos"}, {{"WIN16_WINDIR", work_ / "typo"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(work_ / "typo" + " does not exist"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(work_ / "typo"));
}

// On a terminal, more than three photos show a progress line that is rubbed out at the end; the
// messages still stand on lines of their own.
TEST_F(ImportTest, ProgressOnATerminal) {
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(5));
    win16::test::WriteWholeFile(Photo("p03.png"), "not a png");
    TerminalRun run = RunOnTerminal({"--size", "640x480", work_ / "photos"}, windir_);
    const std::string& terminal = run.terminal;
    EXPECT_EQ(run.exitCode, 1) << terminal;
    for (const char* step : {"[1/5] p01.png", "[2/5] p02.png", "[4/5] p04.png", "[5/5] p05.png"})
        EXPECT_NE(terminal.find(step), std::string::npos) << step << " in\n" << terminal;
    EXPECT_NE(terminal.find("\r\033[Korvanel-import: " + work_ / "photos/p03.png: not imported: "), std::string::npos)
        << terminal;
    ASSERT_GE(terminal.size(), 4u);
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K") << "the last progress line is rubbed out";
    EXPECT_EQ(Listed().size(), 4u);
}

// TIFF and HEIF, which libvips reads on Debian (HEIF through libheif): the HEIF photo is made by
// libvips's own encoder from a PNG, and compared with that PNG.
TEST_F(ImportTest, TiffAndHeifToo) {
    ASSERT_NO_FATAL_FAILURE(Make("a.png", {"-size", "300x200", "gradient:orange-purple"}));
    ASSERT_NO_FATAL_FAILURE(Make("b.tif", {"-size", "200x300", "-seed", "2", "plasma:fractal"}));
    RunOptions vips;
    vips.binary = "/usr/bin/vips";
    vips.args = {"copy", Photo("a.png"), Photo("c.heic") + "[Q=95]"};
    vips.scripted = false;
    if (access(vips.binary.c_str(), X_OK) != 0 || RunOrvanel(vips).exitCode != 0)
        GTEST_SKIP() << "libvips cannot write HEIF here";
    RunResult r = Import({"--size", "640x480", Photo("b.tif"), Photo("c.heic")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    std::optional<Rgb> tif = Decode(Win(listed[0])), tifSource = Decode(Photo("b.tif"));
    std::optional<Rgb> heif = Decode(Win(listed[1])), heifSource = Decode(Photo("a.png"));
    ASSERT_TRUE(tif && tifSource && heif && heifSource);
    EXPECT_LE(Compare(*tif, *tifSource).max, 1) << "16 bits a channel, rounded to 8 by each";
    EXPECT_LE(Compare(*heif, *heifSource).mean, 3.0) << "a lossy encoding of the same gradient";
}

}  // namespace
