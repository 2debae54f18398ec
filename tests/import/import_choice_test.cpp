// Which photos orvanel-import takes and what it calls their pictures: -r for subfolders (and the
// message saying so when a folder's photos are all below it), --shuffle and --seed for which 15
// of many, and 8.3 names after the photos that never take a file the tool did not make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "import/import_fixture.h"

namespace {

using namespace import_test;
using namespace win16::test;

class ImportChoiceTest : public ImportTest {
protected:
    // A one-colour photo at photos/path (folders made), its colour from n.
    void Small(const std::string& path, int n) {
        std::filesystem::create_directories(std::filesystem::path(Photo(path)).parent_path());
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", (n * 37) % 256, (n * 91) % 256, (n * 53 + 7) % 256);
        ASSERT_NO_FATAL_FAILURE(Make(path, {"-size", "32x24", std::string("xc:") + colour}));
    }
    // The red of a picture's first pixel: which of Small's photos it holds.
    int Red(const std::string& name) {
        std::optional<Rgb> picture = Decode(Win(name));
        return picture ? picture->At(0, 0)[0] : -1;
    }
    // The photos the tool reports as listed, in order (its BITMAPn lines' last field).
    static std::vector<std::string> Sources(const std::string& out) {
        std::vector<std::string> sources;
        size_t at = 0;
        while ((at = out.find("BITMAP", at)) != std::string::npos) {
            size_t end = out.find('\n', at);
            std::string line = out.substr(at, end - at);
            sources.push_back(line.substr(line.rfind("  ") + 2));
            at = end;
        }
        return sources;
    }
};

// Photos only in subfolders: without -r nothing is imported and the message says why and what
// to do; with -r every one is listed, each folder's own photos before its subfolders', and a link
// back up the tree is not followed round.
TEST_F(ImportChoiceTest, RecursiveFindsPhotosInSubfolders) {
    ASSERT_NO_FATAL_FAILURE(Small("trip/day1/a.png", 1));
    ASSERT_NO_FATAL_FAILURE(Small("trip/day1/late/b.png", 2));
    ASSERT_NO_FATAL_FAILURE(Small("trip/day2/c.png", 3));
    ASSERT_NO_FATAL_FAILURE(Small("trip/.hidden/d.png", 4));
    win16::test::WriteWholeFile(Photo("trip/notes.txt"), "not a photo\n");
    ASSERT_EQ(symlink("..", Photo("trip/day2/up").c_str()), 0);

    RunResult r = Import({"--size", "640x480", Photo("trip")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(Photo("trip") + ": no photos in this folder itself, but its subfolders hold 3; try -r"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no picture imported: only subfolders hold photos (3); try -r"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Win("control.ini")));

    for (const char* option : {"-r", "--recursive"}) {
        SCOPED_TRACE(option);
        r = Import({"--size", "640x480", option, Photo("trip")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Listed(), (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP"})) << r.out;
        EXPECT_EQ(Red("A.BMP"), 37);
        EXPECT_EQ(Red("B.BMP"), 74);
        EXPECT_EQ(Red("C.BMP"), 111);
    }

    // A folder with no photo anywhere says that instead.
    std::filesystem::create_directories(work_ / "photos/empty/sub");
    win16::test::WriteWholeFile(Photo("empty/sub/list.txt"), "x\n");
    r = Import({"--size", "640x480", "-r", Photo("empty")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(Photo("empty") + ": no photos here or in its subfolders (1 files, none with a photo's extension"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no picture imported: no photos found"), std::string::npos) << r.err;
}

// Forty photos: --shuffle --seed picks the same fifteen, in the same order, each time; another
// seed picks another fifteen; without --seed the seed used is printed, and repeats the pick.
TEST_F(ImportChoiceTest, ShuffleWithASeedPicksTheSameFifteenAgain) {
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "many/p%02d.png", i);
        ASSERT_NO_FATAL_FAILURE(Small(name, i));
    }
    auto pick = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"--size", "640x480"});
        options.push_back(Photo("many"));
        RunResult r = Import(options);
        EXPECT_EQ(r.exitCode, 1) << "25 left out: " << r.err;
        std::vector<std::string> sources = Sources(r.out);
        EXPECT_EQ(sources.size(), 15u) << r.out;
        EXPECT_EQ(std::set<std::string>(sources.begin(), sources.end()).size(), sources.size()) << "a photo twice";
        // The list and its pictures are the ones reported.
        std::vector<std::string> listed = Listed();
        EXPECT_EQ(listed.size(), sources.size());
        for (size_t i = 0; i < listed.size() && i < sources.size(); ++i) {
            int n = std::stoi(sources[i].substr(sources[i].size() - 6, 2));
            EXPECT_EQ(Red(listed[i]), (n * 37) % 256) << listed[i] << " from " << sources[i];
        }
        return std::make_pair(sources, r.out);
    };
    auto first = pick({"--shuffle", "--seed", "7"});
    auto again = pick({"--seed", "7", "--shuffle"});
    auto other = pick({"--shuffle", "--seed=8"});
    EXPECT_EQ(first.first, again.first);
    EXPECT_NE(std::set<std::string>(first.first.begin(), first.first.end()),
              std::set<std::string>(other.first.begin(), other.first.end()));
    EXPECT_NE(first.second.find("shuffled with --seed 7\n"), std::string::npos) << first.second;
    // Not simply the first fifteen by name.
    std::vector<std::string> byName;
    for (int i = 1; i <= 15; ++i) byName.push_back(Photo("many") + "/p" + (i < 10 ? "0" : "") + std::to_string(i) + ".png");
    EXPECT_NE(first.first, byName);

    auto fresh = pick({"--shuffle"});
    size_t at = fresh.second.find("shuffled with --seed ");
    ASSERT_NE(at, std::string::npos) << fresh.second;
    std::string seed = fresh.second.substr(at + 21, fresh.second.find('\n', at) - at - 21);
    EXPECT_EQ(pick({"--seed", seed}).first, fresh.first) << "the printed seed " << seed;

    RunResult bad = Import({"--seed", "-1", Photo("many")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--seed -1: not a number"), std::string::npos) << bad.err;
}

// 8.3 names after the photos: what each photo's name becomes, a second photo of the same name
// made unique, a file of that name the user made left alone, and a photo imported again keeping
// its name.
TEST_F(ImportChoiceTest, NamesFollowThePhotos) {
    struct Case {
        const char* photo;
        const char* picture;
    } cases[] = {
        {"holiday-1.jpg", "HOLIDAY1.BMP"},     // the separator goes to keep the digit
        {"IMG_0001.JPG", "IMG_0001.BMP"},      // eight already
        {"Été à Paris.png", "ETEAPARI.BMP"},   // accents dropped, spaces left out
        {"a very long name.png", "AVERYLON.BMP"},
        {"con.png", "CON_.BMP"},               // a DOS device name cannot be opened as a file
        {"日本.png", "PHOTO.BMP"},              // nothing an 8.3 name may hold
        {"sunset.png", "SUNSET~1.BMP"},        // SUNSET.BMP is the user's own
        {"other/holiday-1.png", "HOLIDA~1.BMP"},  // a second holiday-1
    };
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("SUNSET.BMP"), "the user's own picture"));
    std::vector<std::string> args = {"--size", "640x480"};
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Small(c.photo, ++n));
        args.push_back(Photo(c.photo));
    }
    RunResult r = Import(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), std::size(cases));
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(cases[i].photo);
        EXPECT_EQ(listed[i], cases[i].picture);
        EXPECT_NEAR(Red(listed[i]), (static_cast<int>(i + 1) * 37) % 256, 3) << "holds its own photo (JPEG or PNG)";
    }
    EXPECT_EQ(win16::test::ReadWholeFile(Win("SUNSET.BMP")), "the user's own picture");

    // Imported again, alone: the same names, and the pictures the list no longer names are gone
    // (the user's file stays).
    r = Import({"--size", "640x480", Photo("holiday-1.jpg"), Photo("other/holiday-1.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listed(), (std::vector<std::string>{"HOLIDAY1.BMP", "HOLIDA~1.BMP"}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"HOLIDAY1.BMP", "HOLIDA~1.BMP", "SUNSET.BMP"}));

    // A picture named by an earlier version (orvNNNNN.bmp) gives way to one named after its photo.
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("imported.ini"),
                                            "[Pictures]\r\norv00001.bmp=" + Photo("IMG_0001.JPG") + "\r\n"));
    ASSERT_TRUE(std::filesystem::copy_file(Win("HOLIDAY1.BMP"), Win("orv00001.bmp")));
    ASSERT_TRUE(win16::test::WriteWholeFile(Win("control.ini"), "[ScreenSaver.ORVANEL]\r\nBITMAP1=orv00001.bmp\r\n"));
    r = Import({"--size", "640x480", Photo("IMG_0001.JPG")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listed(), std::vector<std::string>{"IMG_0001.BMP"});
    EXPECT_FALSE(std::filesystem::exists(Win("orv00001.bmp"))) << "ours, and no longer listed";
}

}  // namespace
