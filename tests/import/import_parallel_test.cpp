// orvanel-import decoding several photos at once gives what one photo after another gives: the
// same pictures byte for byte under the same names, the same list, the same messages on the same
// photos, in the order the user gave, however long each photo takes; with more photos than the
// list holds, the same ones listed and left out; and on a terminal the progress still counts up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/import_fixture.h"

namespace {

using namespace import_test;
using namespace win16::test;

// Every file of a directory (the import's lock left out), by name.
std::map<std::string, std::string> Contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename();
        if (name != ".orvanel-import.lock") files[name] = win16::test::ReadWholeFile(e.path());
    }
    return files;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ImportParallelTest : public ImportTest {
protected:
    struct Run {
        RunResult result;
        std::map<std::string, std::string> files;
    };
    // The import into a Windows directory of its own (`label`), its output with that
    // directory's name made the same for every run.
    Run ImportInto(const std::string& label, std::vector<std::string> args) {
        std::string dir = work_ / ("win-" + label);
        std::filesystem::create_directories(dir);
        Run run;
        run.result = Import(std::move(args), {{"WIN16_WINDIR", dir}});
        run.result.out = Replaced(run.result.out, dir, "WINDIR");
        run.result.err = Replaced(run.result.err, dir, "WINDIR");
        run.files = Contents(dir);
        return run;
    }
    // A photo-like JPEG of `size`, each `seed` its own.
    void Jpeg(const std::string& name, const std::string& size, int seed) {
        std::filesystem::create_directories(std::filesystem::path(Photo(name)).parent_path());
        ASSERT_NO_FATAL_FAILURE(Make(name, {"-size", "320x240", "-seed", std::to_string(seed), "plasma:fractal", "-resize",
                                            size + "!", "-quality", "90"}));
    }
    // A copy of `from` cut to a third: a damaged photo.
    void Cut(const std::string& from, const std::string& name) {
        std::string bytes;
        ASSERT_TRUE(win16::test::ReadWholeFile(Photo(from), bytes));
        ASSERT_TRUE(win16::test::WriteWholeFile(Photo(name), bytes.substr(0, bytes.size() / 3)));
    }
    // The serial import beside parallel ones (a few workers asked for, and the default of one a
    // core): files, stdout, stderr and exit code the same.
    void ExpectSameAsSerial(const std::vector<std::string>& args, const Run& serial) {
        struct Parallel {
            const char* label;
            std::vector<std::string> jobs;
        } runs[] = {{"jobs3", {"--jobs", "3"}}, {"jobs8", {"-j", "8"}}, {"cores", {}}};
        for (const Parallel& p : runs) {
            SCOPED_TRACE(p.label);
            std::vector<std::string> withJobs = p.jobs;
            withJobs.insert(withJobs.end(), args.begin(), args.end());
            Run parallel = ImportInto(p.label, withJobs);
            EXPECT_EQ(parallel.result.exitCode, serial.result.exitCode) << parallel.result.err;
            EXPECT_EQ(parallel.result.out, serial.result.out);
            EXPECT_EQ(parallel.result.err, serial.result.err);
            ASSERT_EQ(parallel.files.size(), serial.files.size());
            for (const auto& [name, bytes] : serial.files) {
                auto it = parallel.files.find(name);
                ASSERT_NE(it, parallel.files.end()) << name << " missing";
                EXPECT_TRUE(it->second == bytes) << name << " differs (" << it->second.size() << " bytes, serial "
                                                 << bytes.size() << ")";
            }
        }
    }
};

// Photos of very different sizes (a 24-megapixel one first, which takes longest) and kinds (JPEG,
// PNG, plain and RLE bitmaps), photos of one name in two folders (the second named after the
// first), damaged photos of three kinds in the middle, each with its own reason, and one of them
// before a photo of the same name: the pictures come out named, listed and reported as one after
// another makes them.
TEST_F(ImportParallelTest, PicturesListAndMessagesAreTheSerialOnes) {
    ASSERT_NO_FATAL_FAILURE(Jpeg("big.jpg", "6000x4000", 1));
    ASSERT_NO_FATAL_FAILURE(Jpeg("a/same.jpg", "1200x900", 2));
    ASSERT_NO_FATAL_FAILURE(Make("tiny.png", {"-size", "40x30", "xc:#336699"}));
    ASSERT_NO_FATAL_FAILURE(Cut("big.jpg", "cut.jpg"));
    ASSERT_NO_FATAL_FAILURE(Make("mid.png", {"-size", "900x1400", "gradient:red-blue"}));
    ASSERT_NO_FATAL_FAILURE(Cut("mid.png", "cut.png"));
    ASSERT_TRUE(win16::test::WriteWholeFile(Photo("b/same.jpg"), "not a photo at all\n"));
    ASSERT_NO_FATAL_FAILURE(Jpeg("c/same.jpg", "800x600", 3));
    ASSERT_NO_FATAL_FAILURE(Jpeg("wide.jpg", "3000x500", 4));
    ASSERT_NO_FATAL_FAILURE(Make("small.jpg", {"-size", "64x64", "xc:gold"}));
    // Bitmaps go through the platform's own DIB code, several at once too.
    ASSERT_EQ(RunImageMagick({"-size", "2000x1500", "-seed", "6", "plasma:fractal", "BMP3:" + Photo("plain.bmp")}), 0);
    ASSERT_EQ(RunImageMagick({"-size", "300x200", "-seed", "7", "plasma:fractal", "-colors", "100", "-compress", "RLE",
                              "BMP3:" + Photo("rle8.bmp")}),
              0);
    struct Expected {
        const char* photo;
        const char* picture;  // empty: not imported
        int width, height;
    } expected[] = {
        {"big.jpg", "BIG.BMP", 960, 640},       {"a/same.jpg", "SAME.BMP", 853, 640},
        {"tiny.png", "TINY.BMP", 40, 30},       {"cut.jpg", "", 0, 0},
        {"mid.png", "MID.BMP", 411, 640},       {"cut.png", "", 0, 0},
        {"b/same.jpg", "", 0, 0},               {"plain.bmp", "PLAIN.BMP", 853, 640},
        {"rle8.bmp", "RLE8.BMP", 300, 200},     {"c/same.jpg", "SAME~1.BMP", 800, 600},
        {"wide.jpg", "WIDE.BMP", 960, 160},     {"small.jpg", "SMALL.BMP", 64, 64},
    };
    std::vector<std::string> args = {"--size", "960x640"};
    for (const Expected& e : expected) args.push_back(Photo(e.photo));

    Run serial = ImportInto("serial", [&] {
        std::vector<std::string> a = {"--jobs", "1"};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    ASSERT_EQ(serial.result.exitCode, 1) << serial.result.err;
    // What the serial import gave is what was asked for: in order, the damaged photos named.
    std::vector<std::string> names;
    size_t said = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.photo);
        std::string reported = Photo(e.photo) + ": not imported: ";
        if (!*e.picture) {
            size_t at = serial.result.err.find(reported);
            EXPECT_NE(at, std::string::npos) << serial.result.err;
            EXPECT_GE(at, said) << "in the order given";
            said = at;
            continue;
        }
        EXPECT_EQ(serial.result.err.find(reported), std::string::npos);
        names.push_back(e.picture);
        BmpHeaders h = ReadHeaders(work_ / ("win-serial/" + std::string(e.picture)));
        EXPECT_EQ(h.width, e.width);
        EXPECT_EQ(h.height, e.height);
    }
    win16::test::IniSection list = ParseIni(serial.files["control.ini"])["ScreenSaver.ORVANEL"];
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(IniValue(list, "BITMAP" + std::to_string(i + 1), ""), names[i]);
    // Three reasons of their own, one line each.
    EXPECT_EQ(std::count(serial.result.err.begin(), serial.result.err.end(), '\n'), 3) << serial.result.err;

    ExpectSameAsSerial(args, serial);
}

// More photos than the list holds, six of them damaged in three ways side by side (libvips keeps
// one error text for the process: each photo must still be given its own reason): the fifteen
// listed are the first fifteen that can be read, as one after another finds them, the same ones
// are left out, and the same reasons given.
TEST_F(ImportParallelTest, TheSameFifteenListedPastDamagedOnes) {
    ASSERT_NO_FATAL_FAILURE(Make("source.png", {"-size", "800x600", "gradient:red-blue"}));
    std::vector<std::string> args = {"--size", "320x240"};
    for (int i = 1; i <= 22; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        if (i == 3 || i == 8) {
            ASSERT_NO_FATAL_FAILURE(Cut(i == 3 ? "p01.jpg" : "p05.jpg", name));  // a JPEG cut short
        } else if (i == 4 || i == 14) {
            ASSERT_TRUE(win16::test::WriteWholeFile(Photo(name), "damaged " + std::to_string(i) + "\n"));
        } else if (i == 7 || i == 15) {
            ASSERT_NO_FATAL_FAILURE(Cut("source.png", name));  // a PNG cut short, under a JPEG's name
        } else {
            // Every fourth photo large, so that the workers finish out of turn.
            ASSERT_NO_FATAL_FAILURE(Jpeg(name, i % 4 == 1 ? "2400x1800" : "300x200", i));
        }
        args.push_back(Photo(name));
    }
    Run serial = ImportInto("serial", [&] {
        std::vector<std::string> a = {"--jobs", "1"};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    ASSERT_EQ(serial.result.exitCode, 1) << serial.result.err;
    // p01 to p21 but the six damaged ones make fifteen; p22 is left out.
    win16::test::IniSection list = ParseIni(serial.files["control.ini"])["ScreenSaver.ORVANEL"];
    EXPECT_EQ(IniValue(list, "BITMAP15", ""), "P21.BMP");
    EXPECT_NE(serial.result.err.find("left out 1:\n  " + Photo("p22.jpg")), std::string::npos) << serial.result.err;
    EXPECT_EQ(serial.files.count("P22.BMP"), 0u);
    for (const char* reason : {"(VipsJpeg: ", "not the kind of photo its name says", "(vipspng: "})
        EXPECT_EQ(Count(serial.result.err, reason), 2u) << reason << " in\n" << serial.result.err;

    ExpectSameAsSerial(args, serial);
}

// On a terminal, with a large photo first and a damaged one after it: the progress line counts
// up one photo at a time, and the damaged photo's message comes between its own step and the next.
TEST_F(ImportParallelTest, ProgressCountsUpInOrder) {
    ASSERT_NO_FATAL_FAILURE(Jpeg("p1.jpg", "4000x3000", 5));
    ASSERT_TRUE(win16::test::WriteWholeFile(Photo("p2.jpg"), "not a photo\n"));
    for (int i = 3; i <= 6; ++i) ASSERT_NO_FATAL_FAILURE(Jpeg("p" + std::to_string(i) + ".jpg", "200x150", i));
    TerminalRun run = RunOnTerminal({"--jobs", "4", "--size", "640x480", work_ / "photos"}, windir_);
    const std::string& terminal = run.terminal;
    EXPECT_EQ(run.exitCode, 1) << terminal;
    size_t last = 0;
    for (int i = 1; i <= 6; ++i) {
        std::string step = "[" + std::to_string(i) + "/6] p" + std::to_string(i) + ".jpg";
        size_t at = terminal.find(step);
        ASSERT_NE(at, std::string::npos) << step << " in\n" << terminal;
        EXPECT_GT(at, last) << step << " after the step before it";
        last = at;
        if (i == 2) {
            size_t message = terminal.find("orvanel-import: " + Photo("p2.jpg") + ": not imported: ");
            ASSERT_NE(message, std::string::npos) << terminal;
            EXPECT_GT(message, at);
            EXPECT_LT(message, terminal.find("[3/6]"));
        }
    }
    EXPECT_EQ(Listed().size(), 5u);
}

// --jobs takes a number of photos from 1 up; what it refuses.
TEST_F(ImportParallelTest, JobsOption) {
    ASSERT_NO_FATAL_FAILURE(MakeSmallPhotos(2));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* said;  // in stderr, or in stdout for exit 0
    } cases[] = {
        {{"--jobs", "0", "photos"}, 2, "--jobs 0: not a number from 1 to 256"},
        {{"-j", "x2", "photos"}, 2, "-j x2: not a number from 1 to 256"},
        {{"--jobs=257", "photos"}, 2, "--jobs 257: not a number from 1 to 256"},
        {{"--jobs=-1", "photos"}, 2, "not a number from 1 to 256"},
        {{"photos", "--jobs"}, 2, "--jobs needs a number of photos"},
        {{"--help"}, 0, "--jobs N"},
        {{"--jobs", "256", "photos"}, 0, "2 pictures listed"},
        {{"--jobs=1", "photos"}, 0, "2 pictures listed"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = {"--size", "320x240"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Import(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        const std::string& text = c.exitCode == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
    }
}

}  // namespace
