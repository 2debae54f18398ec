// The saver as a user sees it, from the real executable run headless on a 640 x 480 screen: the
// banner before the first tick, pictures written by ImageMagick shown centred with their own
// colours in turn, a wide true-colour picture clipped, and a long show leaving the platform's
// accounting where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/saver_fixtures.h"
#include "support/program_start.h"
#include "support/run_orvanel.h"

using namespace win16::test;

namespace {

// Compares what the program draws with what ImageMagick decodes from the same files. In the
// fixture tests, pictures and a control.ini go into a temporary Windows directory, RunOrvanel
// plays a script of waits, screenshots and dumps on the virtual clock, and the PNG or text files
// it leaves are read back afterwards. A screen passes when the picture's rectangle matches pixel
// by pixel and nothing is lit outside it. The last two tests run the window inside this process
// instead, so they share the program's globals and must reset them before and after use.
std::string Magick() { return win16::test::ImageMagickConverter(); }

// Writes `name` in `dir` with ImageMagick and checks that it really has the bit count wanted.
// "BMP3" writes the Windows 3.0 layout (a 40-byte header), "BMP" ImageMagick's default, a newer
// and longer header.
void Encode(const TempDir& dir, const std::string& name, std::vector<std::string> args, uint16_t bitCount,
            EncodedPicture& decoded, int width, int height, const std::string& format = "BMP3") {
    // args is a copy, so these output options do not reach the caller's list, which one test
    // encodes twice. They go last because ImageMagick applies its arguments in order and takes the
    // final one as the output file.
    args.push_back("-compress");
    args.push_back("none");
    args.push_back(format + ":" + (dir / name));
    std::string output;
    // ASSERT leaves just this helper, not the test that called it; callers therefore wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(win16::test::RunImageMagick(args, &output), 0) << output;
    uint16_t bits = 0;
    uint32_t compression = 0;
    BmpHeader(dir / name, bits, compression);
    // ImageMagick picks the bit count from the colours it ends up with, so a picture could
    // silently come out at another depth and exercise another path than the test means to.
    ASSERT_EQ(bits, bitCount) << name;
    ASSERT_EQ(compression, 0u) << name;
    // The reference is decoded from the finished file, not from the arguments, so any colour
    // reduction done while writing is already in it.
    ASSERT_TRUE(DecodeWithImageMagick(dir / name, width, height, decoded)) << name;
}

win16::gdi::Surface Shot(const std::string& path) {
    std::string error;
    std::optional<win16::gdi::Surface> s = win16::test::ReadPng(path, &error);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // An unreadable shot is recorded as a failure and the 640 x 480 surface below lets the caller
    // carry on without touching an empty optional.
    EXPECT_TRUE(s.has_value()) << path << ": " << error;
    return s.value_or(win16::gdi::Surface(640, 480, 0xDEAD));
}

// The "CANDLE" banner as drawn by the artwork tool, decoded by ImageMagick.
bool Banner(EncodedPicture& banner) {
    std::string binary = ORVANEL_BINARY;
    // The artwork directory is looked for beside the executable, so ORVANEL_BINARY has to contain
    // a slash; without one rfind gives npos and the whole name would be kept as the directory.
    std::string path = binary.substr(0, binary.rfind('/')) + "/artwork/candle.bmp";
    return DecodeWithImageMagick(path, 288, 74, banner);
}

// Takes the last "counts " in the dump, up to its line end, or an empty string when there is none.
// If the text ends without a newline, the huge length is cut by substr to what is left.
std::string CountsLine(const std::string& dump) {
    size_t at = dump.rfind("counts ");
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
}

// The space before and the "=" after make the name match as a whole word, not as the tail of a
// longer one; those two characters are the 2 in the offset. For "timers" the number starts 6 + 2 =
// 8 characters after the match, and stol stops at the next space. A missing name gives -1, so a
// check against 0 fails instead of passing by accident.
long Count(const std::string& countsLine, const std::string& name) {
    size_t at = countsLine.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::stol(countsLine.substr(at + name.size() + 2));
}

class SlideshowTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running at all, so this covers the fixture's tests
    // that build their files without ImageMagick too.
    void SetUp() override {
        if (Magick().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // googletest builds a new fixture object for each test, so no test sees another's files. The
    // directory serves both as the program's Windows directory and as the place for shots and
    // dumps.
    TempDir win_;
};

// Colour counts of 2, 16 and 200 lead to 1, 4 and 8 bits a pixel. The odd sizes matter as well:
// 121 one-bit pixels leave 7 bits unused in a 16-byte row, and 301 one-byte pixels are padded to
// 304 bytes, so a wrong row length would slant the picture.
TEST_F(SlideshowTest, BannerThenEachPictureCentredWithItsOwnColoursInTurn) {
    EncodedPicture one, four, eight;
    ASSERT_NO_FATAL_FAILURE(Encode(win_, "one.bmp", {"-size", "121x81", "pattern:checkerboard", "-colors", "2",
                                                     "-type", "palette"},
                                   1, one, 121, 81));
    ASSERT_NO_FATAL_FAILURE(Encode(win_, "four.bmp", {"-size", "200x150", "-seed", "4", "plasma:fractal", "-colors",
                                                      "16", "-type", "palette"},
                                   4, four, 200, 150));
    ASSERT_NO_FATAL_FAILURE(Encode(win_, "eight.bmp", {"-size", "301x199", "-seed", "8", "plasma:fractal", "-colors",
                                                       "200", "-type", "palette"},
                                   8, eight, 301, 199));
    // The empty BITMAP4 ends the list, which is why the fourth shot expects the first picture
    // again.
    win_.Write("control.ini",
               "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=one.bmp\nBITMAP2=four.bmp\nBITMAP3=eight.bmp\nBITMAP4=\n");

    // With Speed=10 the ticks fall at 10000, 20000, 30000 and 40000 ms. b1 is taken at 9999 and p1
    // one millisecond later, so the pair pins the first tick exactly; the later shots each come
    // right on their own tick.
    RunResult r = RunOrvanel({"/s"}, win_.Path(),
                             {"shot " + (win_ / "b0.png"), "wait 9999", "shot " + (win_ / "b1.png"), "wait 1",
                              "shot " + (win_ / "p1.png"), "wait 10000", "shot " + (win_ / "p2.png"), "wait 10000",
                              "shot " + (win_ / "p3.png"), "wait 10000", "shot " + (win_ / "p4.png"), "key SPACE"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Before the first tick: black, with the banner's own pixels at (176, 203).
    EncodedPicture banner;
    ASSERT_TRUE(Banner(banner));
    for (const char* name : {"b0.png", "b1.png"}) {
        SCOPED_TRACE(name);
        win16::gdi::Surface s = Shot(win_ / name);
        // The banner is 288 x 74, so centring gives (640 - 288) / 2 = 176 and (480 - 74) / 2 =
        // 203.
        EXPECT_EQ(DifferingPixels(s, banner, 176, 203), 0);
        EXPECT_EQ(LitPixelsOutside(s, 176, 203, 176 + 288, 203 + 74), 0);
    }

    struct Expect {
        const char* shot;
        const EncodedPicture* picture;
    };
    const Expect expected[] = {{"p1.png", &one}, {"p2.png", &four}, {"p3.png", &eight}, {"p4.png", &one}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.shot);
        const EncodedPicture& p = *e.picture;
        // Integer division drops the half pixel: the 121 x 81 picture goes to 519 / 2 = 259 and
        // 399 / 2 = 199. The program has to round the same way, or every pixel would be compared
        // one column or row off.
        int x = (640 - p.width) / 2, y = (480 - p.height) / 2;
        win16::gdi::Surface s = Shot(win_ / e.shot);
        EXPECT_EQ(DifferingPixels(s, p, x, y), 0) << "at " << x << "," << y;
        EXPECT_EQ(LitPixelsOutside(s, x, y, x + p.width, y + p.height), 0) << "the wipe left the rest black";
    }
}

// The header's own size, as the file gives it.
uint32_t HeaderSize(const std::string& path) {
    // The size field is the first four bytes after the 14-byte file header, hence offset 14 and at
    // least 18 bytes. A missing or shorter file gives 0, which matches none of the sizes the
    // caller accepts.
    std::string data;
    win16::test::ReadWholeFile(path, data);
    std::vector<uint8_t> b(data.begin(), data.end());
    return b.size() >= 18 ? Le32(b, 14) : 0;
}

// Palette pictures with the longer headers that ImageMagick (and most current tools) write by
// default: their colour table follows the whole header. Each shows exactly the colours
// ImageMagick decodes from it, and the same screen as the Windows 3.0 file of the same picture.
TEST_F(SlideshowTest, PalettePicturesWithNewerHeadersShowTheirOwnColours) {
    // Each argument list is used for both formats, and the fixed -seed makes the plasma come out
    // the same both times. Pure blue is there because it would turn red if the table's byte order
    // were mixed up, which a grey pattern could not show.
    struct Case {
        const char* name;
        std::vector<std::string> make;
        uint16_t bits;
        int width, height;
    } cases[] = {
        {"one", {"-size", "121x81", "pattern:checkerboard", "-colors", "2", "-type", "palette"}, 1, 121, 81},
        {"blue", {"-size", "64x48", "xc:blue", "-type", "palette"}, 1, 64, 48},
        {"four", {"-size", "200x150", "-seed", "4", "plasma:fractal", "-colors", "16", "-type", "palette"}, 4, 200, 150},
        {"eight", {"-size", "301x199", "-seed", "8", "plasma:fractal", "-colors", "200", "-type", "palette"}, 8, 301,
         199},
    };
    // The references are kept until after the single run that shows all eight files; they are
    // filled from the newer files.
    std::vector<EncodedPicture> decoded(std::size(cases));
    std::string ini = "[ScreenSaver.ORVANEL]\nSpeed=10\n";
    std::vector<std::string> steps;
    // Raised before use, so numbering starts at BITMAP1: picture i takes slots 2i + 1 for the
    // newer file and 2i + 2 for the older, ending at 8, and the empty BITMAP9 closes the list.
    int slot = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string newer = std::string(c.name) + "-new.bmp", older = std::string(c.name) + "-old.bmp";
        ASSERT_NO_FATAL_FAILURE(Encode(win_, newer, c.make, c.bits, decoded[i], c.width, c.height, "BMP"));
        EncodedPicture old;
        ASSERT_NO_FATAL_FAILURE(Encode(win_, older, c.make, c.bits, old, c.width, c.height, "BMP3"));
        uint32_t size = HeaderSize(win_ / newer);
        // 108 and 124 bytes are the version 4 and version 5 bitmap headers. Were ImageMagick to
        // write 40 bytes here, both files would have the same layout and the comparison would
        // prove nothing.
        ASSERT_TRUE(size == 108 || size == 124) << newer << " has a " << size << "-byte header";
        ASSERT_EQ(HeaderSize(win_ / older), 40u);
        // With equal pixels, one reference serves for both files, and the two screens can be
        // compared directly below.
        ASSERT_EQ(old.pixels, decoded[i].pixels) << "ImageMagick reads the two files differently";
        for (const std::string& name : {newer, older}) {
            ini += "BITMAP" + std::to_string(++slot) + "=" + name + "\n";
            // One wait of a full interval before each shot keeps shot and slot in step.
            steps.push_back("wait 10000");
            steps.push_back("shot " + (win_ / (name + ".png")));
        }
    }
    win_.Write("control.ini", ini + "BITMAP" + std::to_string(slot + 1) + "=\n");
    steps.push_back("key SPACE");
    RunResult r = RunOrvanel({"/s"}, win_.Path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const EncodedPicture& p = decoded[i];
        int x = (640 - p.width) / 2, y = (480 - p.height) / 2;
        win16::gdi::Surface newer = Shot(win_ / (std::string(c.name) + "-new.bmp.png"));
        win16::gdi::Surface older = Shot(win_ / (std::string(c.name) + "-old.bmp.png"));
        EXPECT_EQ(DifferingPixels(newer, p, x, y), 0) << "the newer header's colours";
        EXPECT_EQ(LitPixelsOutside(newer, x, y, x + p.width, y + p.height), 0);
        // Comparing whole screens checks the older file too, so it needs no pixel check of its
        // own.
        EXPECT_TRUE(SameScreen(newer, older)) << "the 40-byte header file shows another screen";
    }
}

TEST_F(SlideshowTest, TrueColourWiderThanTheScreenStartsAtTheCornerAndIsClipped) {
    EncodedPicture wide;
    ASSERT_NO_FATAL_FAILURE(Encode(win_, "wide.bmp", {"-size", "800x300", "-seed", "24", "plasma:fractal", "-type",
                                                      "truecolor"},
                                   24, wide, 800, 300));
    win_.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=wide.bmp\nBITMAP2=\n");
    RunResult r = RunOrvanel({"/s"}, win_.Path(), {"wait 10000", "shot " + (win_ / "w.png"), "key SPACE"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    win16::gdi::Surface s = Shot(win_ / "w.png");
    // Plain centring would give column (640 - 800) / 2 = -80 and row (480 - 300) / 2 = 90; the
    // expected origin is (0, 0) on both axes, although the height alone would fit.
    EXPECT_EQ(DifferingPixels(s, wide, 0, 0), 0) << "not centred vertically, columns past 639 cut off";
    EXPECT_EQ(LitPixelsOutside(s, 0, 0, 640, 300), 0);
}

// Speed is in seconds: 25 puts the first tick at 25000 ms, and the shots stand one millisecond
// before it and right on it.
TEST_F(SlideshowTest, ASlowerSpeedShowsTheFirstPictureLater) {
    win16::test::BmpFile bmp = HonestBmp(40, 30, 24);
    ASSERT_TRUE(win16::test::WriteBmp(win_ / "a.bmp", bmp));
    win_.Write("control.ini", "[ScreenSaver.ORVANEL]\nSpeed=25\nBITMAP1=a.bmp\nBITMAP2=\n");
    RunResult r = RunOrvanel({"/s"}, win_.Path(),
                             {"wait 24999", "shot " + (win_ / "before.png"), "wait 1", "shot " + (win_ / "after.png"),
                              "key SPACE"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LitPixelsOutside(Shot(win_ / "before.png"), 176, 203, 464, 277), 0) << "only the banner";
    // An empty rectangle leaves the whole screen outside, so this counts every lit pixel and rules
    // out a blank screen passing the next check.
    EXPECT_GT(LitPixelsOutside(Shot(win_ / "after.png"), 0, 0, 0, 0), 0);
    // A 40 x 30 picture is centred at (300, 225). That lies within the banner's area, so banner
    // pixels left around it would be counted here.
    EXPECT_EQ(LitPixelsOutside(Shot(win_ / "after.png"), 300, 225, 340, 255), 0) << "only the picture";
}

// Three small pictures in turn for 100 ticks: after the 100th the platform holds exactly what it
// held after the first (the same picture), and nothing was ever released twice.
// The same on a 256-colour screen, where every picture's palette is realised.
TEST_F(SlideshowTest, AHundredPicturesLeakNothingAndReleaseNothingTwice) {
    for (const char* screen : {"640x480", "640x480x8"}) {
        SCOPED_TRACE(screen);
        win16::test::BmpFile eight = HonestBmp(30, 20, 8, 1);
        win16::test::BmpFile four = HonestBmp(25, 15, 4, 2);
        win16::test::BmpFile truecolour = HonestBmp(20, 10, 24, 3);
        // A true-colour file needs no table; with one, the pixels start after 12 more entries.
        // palette and clrUsed are set together so that the header agrees with the table.
        truecolour.palette = DistinctColours(12);
        truecolour.clrUsed = 12;
        ASSERT_TRUE(win16::test::WriteBmp(win_ / "a.bmp", eight));
        ASSERT_TRUE(win16::test::WriteBmp(win_ / "b.bmp", four));
        ASSERT_TRUE(win16::test::WriteBmp(win_ / "c.bmp", truecolour));
        win_.Write("control.ini",
                   "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=a.bmp\nBITMAP2=b.bmp\nBITMAP3=c.bmp\nBITMAP4=\n");
        // 10000 + 990000 ms is 100 ticks. With three pictures in turn, tick 100 = 3 x 33 + 1 shows
        // a.bmp again as tick 1 did, so both dumps can be expected to hold the same objects.
        RunResult r = RunOrvanel({"/s"}, win_.Path(),
                                 {"dump " + (win_ / "start.txt"), "wait 10000", "dump " + (win_ / "first.txt"),
                                  "wait 990000", "dump " + (win_ / "hundredth.txt"), "key SPACE"},
                                 {{"WIN16_SCREEN", screen}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string start = CountsLine(win_.Read("start.txt"));
        std::string first = CountsLine(win_.Read("first.txt"));
        std::string hundredth = CountsLine(win_.Read("hundredth.txt"));
        ASSERT_FALSE(start.empty());
        // The whole line is compared as text, so any counter on it that moved shows up, not just
        // those named below.
        EXPECT_EQ(hundredth, first);
        // The first picture (8 bits) keeps its palette and index table until the next tick; nothing
        // else of the show is alive between ticks.
        EXPECT_EQ(Count(first, "palettes"), Count(start, "palettes") + 1) << first;
        // The count rises by the index table alone. The in-process test below finds two more
        // because it starts counting before the window exists, and DibBuffer is the other.
        EXPECT_EQ(Count(first, "globals"), Count(start, "globals") + 1) << first;
        for (const char* kind : {"dcs", "bitmaps", "brushes", "pens", "locals", "timers"})
            EXPECT_EQ(Count(first, kind), Count(start, kind)) << kind;
        for (const char* fault : {"doubleDeletes", "selectedDeletes", "staleGdi", "globalDoubleFrees", "localDoubleFrees",
                                  "globalUnlockErrors"})
            EXPECT_EQ(Count(hundredth, fault), 0) << fault << " in " << hundredth;
    }
}

// The slideshow window's own release steps, in-process: after several pictures exactly one
// palette and one index table go at destruction, and the buffer and timer with them.
TEST(SlideshowWindow, DestructionReleasesTheLastPicturesObjectsOnce) {
    // 30 seconds give ticks for a, b and a again. Ending on the 8-bit picture matters, since its
    // palette and index table are what destruction has to release.
    win16::test::HeadlessSession session({.script = {"wait 30000"}});
    win16::test::BmpFile a = HonestBmp(16, 8, 8, 1);
    win16::test::BmpFile b = HonestBmp(16, 8, 4, 2);
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("a.bmp"), a));
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("b.bmp"), b));
    ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("control.ini"),
                                            "[ScreenSaver.ORVANEL]\nSpeed=10\nBITMAP1=a.bmp\nBITMAP2=b.bmp\n"
                                            "BITMAP3=\n"));
    win16::test::StartProgram();
    // NextSlot is a global that outlives a test in this process, so it is put back before the
    // window is made.
    NextSlot = 0;
    // Counted after program start and before the window is made, so every difference below belongs
    // to the window.
    win16::test::Accounting before = session.Counts();
    ASSERT_EQ(CreateSaverWindow(AppInstance, nullptr), 1);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {  // three ticks, then the script is used up
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ASSERT_EQ(session.ScriptStop(), 124);
    // These three are preconditions: without a loaded picture, the null checks after destruction
    // would pass with nothing released.
    ASSERT_EQ(ImageLoaded, 1);
    ASSERT_NE(ImagePalette, nullptr);
    ASSERT_NE(IndexTable, nullptr);
    win16::test::Accounting during = session.Counts();
    // One palette after three loads means that each load gave up the one before it.
    EXPECT_EQ(during.gdi.palettes, before.gdi.palettes + 1);
    EXPECT_EQ(during.globalBlocks.live, before.globalBlocks.live + 2) << "DibBuffer and one index table";

    // DestroyWindow sends WM_DESTROY before it returns, so the counts can be taken at once without
    // another turn of the message loop.
    DestroyWindow(SaverWindow);
    win16::test::Accounting after = session.Counts();
    EXPECT_EQ(after.gdi.palettes, before.gdi.palettes);
    EXPECT_EQ(after.globalBlocks.live, before.globalBlocks.live);
    EXPECT_EQ(after.gdi.bitmaps, before.gdi.bitmaps);
    EXPECT_EQ(after.gdi.dcs, before.gdi.dcs);
    EXPECT_EQ(after.timers, before.timers);
    EXPECT_EQ(after.gdi.doubleDeletes, 0);
    EXPECT_EQ(after.gdi.selectedDeletes, 0);
    EXPECT_EQ(ImagePalette, nullptr);
    EXPECT_EQ(IndexTable, nullptr);
    EXPECT_EQ(DibBuffer, nullptr);
    EXPECT_EQ(ImageLoaded, 0);
    EXPECT_EQ(BannerBitmap, nullptr);
    EXPECT_EQ(OffscreenDC, nullptr);
    EXPECT_EQ(OffscreenBitmap, nullptr);
    // Cleared by hand, so that no later test in this process finds the dead window or timer.
    SaverWindow = nullptr;
    SlideTimer = 0;
}

TEST(SlideshowWindow, EraseIsAnsweredHereAndAnyTimerIdRunsAStep) {
    win16::test::HeadlessSession session;
    ASSERT_TRUE(win16::test::WriteBmp(session.PathInWindowsDir("a.bmp"), HonestBmp(16, 8, 24)));
    ASSERT_TRUE(win16::test::WriteWholeFile(session.PathInWindowsDir("control.ini"),
                                            "[ScreenSaver.ORVANEL]\nBITMAP1=a.bmp\nBITMAP2=\n"));
    win16::test::StartProgram();
    NextSlot = 0;
    ASSERT_EQ(CreateSaverWindow(AppInstance, nullptr), 1);
    UpdateWindow(SaverWindow);  // the first paint, as the message loop would make it
    HDC hdc = GetDC(SaverWindow);
    // Zero tells the caller that the background was not erased. The two checks after it show that
    // the corner is black and the banner still stands.
    EXPECT_EQ(SendMessage(SaverWindow, WM_ERASEBKGND, HANDLE_WPARAM(hdc), 0), 0);
    ReleaseDC(SaverWindow, hdc);
    EXPECT_EQ(session.Pixel(0, 0), 0u);
    EXPECT_NE(LitPixelsOutside(session.Screen(), 0, 0, 0, 0), 0) << "the banner";

    // SendMessage calls the window procedure directly, so the step runs without the clock moving.
    SendMessage(SaverWindow, WM_TIMER, 7, 0);
    EXPECT_EQ(ImageLoaded, 1) << "a tick of another timer also loads";
    // The 16 x 8 picture is centred at (312, 236) and ends before (328, 244); anything lit beyond
    // that would be left over from the banner.
    EXPECT_EQ(LitPixelsOutside(session.Screen(), 312, 236, 328, 244), 0) << "and shows the picture alone";
    DestroyWindow(SaverWindow);
    SaverWindow = nullptr;
    SlideTimer = 0;
}

}  // namespace
