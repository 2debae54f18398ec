// What the import tests share: photos made with ImageMagick, decoded back by it and compared,
// bitmap headers read, and a Windows directory of its own for each test with the tool run on it.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp_headers.h"
#include "program/config_scenario.h"
#include "support/imagemagick.h"
#include "support/images.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace import_test {

using namespace win16::test;

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // red, green, blue, top row first
    const uint8_t* At(int x, int y) const { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// A picture as ImageMagick decodes it, after `operations` (e.g. a resize); nullopt when it fails.
inline std::optional<Rgb> Decode(const std::string& path, const std::vector<std::string>& operations = {}) {
    std::vector<std::string> args = {path};
    args.insert(args.end(), operations.begin(), operations.end());
    args.insert(args.end(), {"-depth", "8", "ppm:-"});
    std::string ppm;
    if (win16::test::RunImageMagick(args, &ppm) != 0) return std::nullopt;
    size_t p6 = ppm.find("P6\n");  // after any warning ImageMagick printed
    if (p6 == std::string::npos) return std::nullopt;
    Rgb rgb;
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str() + p6, "P6 %d %d %d%n", &rgb.width, &rgb.height, &maxval, &used) != 3 || maxval != 255)
        return std::nullopt;
    size_t size = static_cast<size_t>(rgb.width) * rgb.height * 3;
    if (ppm.size() < p6 + static_cast<size_t>(used) + 1 + size) return std::nullopt;
    rgb.bytes.assign(ppm.end() - static_cast<std::ptrdiff_t>(size), ppm.end());
    return rgb;
}

// How far apart two pictures of one size are: the mean and the largest difference of a channel.
struct Difference {
    double mean = 1e9;
    int max = 255;
};
inline Difference Compare(const Rgb& a, const Rgb& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return d;
    double sum = 0;
    d.max = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        int diff = std::abs(a.bytes[i] - b.bytes[i]);
        sum += diff;
        d.max = std::max(d.max, diff);
    }
    d.mean = sum / static_cast<double>(a.bytes.size());
    return d;
}

// The headers of a bitmap file: its type, header size, bit count and size.
using bmp::BmpHeaders;
inline BmpHeaders ReadHeaders(const std::string& path) { return bmp::ReadBmpHeaders(path); }

// The part of a saver's screenshot where it puts a picture of this size: centred when narrower
// than the screen, else from the top left corner.
inline Rgb Placed(const win16::gdi::Surface& screen, int w, int h) {
    int x0 = w < screen.width ? (screen.width - w) / 2 : 0;
    int y0 = w < screen.width && h < screen.height ? (screen.height - h) / 2 : 0;
    Rgb out;
    out.width = std::min(w, screen.width);
    out.height = std::min(h, screen.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            uint32_t p = screen.Row(y0 + y)[x0 + x];
            out.bytes.insert(out.bytes.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                               static_cast<uint8_t>(p)});
        }
    }
    return out;
}

// A Windows directory of its own for each test, and the tool run on it.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (win16::test::ImageMagickConverter().empty()) GTEST_SKIP() << "ImageMagick is not installed";
        std::filesystem::create_directories(work_ / "photos");
        std::filesystem::create_directories(windir_);
    }
    // Makes photos/name with ImageMagick.
    void Make(const std::string& name, std::vector<std::string> args) {
        args.push_back(Photo(name));
        std::string out;
        ASSERT_EQ(win16::test::RunImageMagick(args, &out), 0) << name << ": " << out;
    }
    std::string Photo(const std::string& name) const { return work_ / ("photos/" + name); }
    std::string Win(const std::string& name) const { return windir_ + "/" + name; }
    RunResult Import(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
        RunOptions options;
        options.binary = ORVANEL_IMPORT_BINARY;
        options.args = std::move(args);
        options.scripted = false;
        options.windowsDir = windirVariable_ ? windir_ : "";
        options.workingDir = work_.Path();
        options.env = std::move(env);
        options.timeoutSeconds = 120;
        return RunOrvanel(options);
    }
    win16::test::IniSection List() const {
        std::string text;
        win16::test::ReadWholeFile(Win("control.ini"), text);
        return ParseIni(text)["ScreenSaver.ORVANEL"];
    }
    // The BITMAPn values in order, up to the first empty one.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int i = 1; i <= 15; ++i) {
            std::string v = IniValue(List(), "BITMAP" + std::to_string(i), "");
            if (v.empty()) break;
            names.push_back(v);
        }
        return names;
    }
    // The directory's files other than control.ini, the tool's record and its lock, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(windir_)) {
            std::string n = e.path().filename();
            if (n != "control.ini" && n != "imported.ini" && n != ".orvanel-import.lock") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Small photos p01.png ... in photos/, each of its own colour.
    void MakeSmallPhotos(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16], colour[16];
            std::snprintf(name, sizeof name, "p%02d.png", i);
            std::snprintf(colour, sizeof colour, "#%02X%02X40", (i * 15) % 256, (255 - i * 15 + 256) % 256);
            ASSERT_NO_FATAL_FAILURE(Make(name, {"-size", "64x48", std::string("xc:") + colour}));
        }
    }

    TempDir work_;
    std::string windir_ = work_ / "win";
    bool windirVariable_ = true;  // WIN16_WINDIR names windir_
};

// What a run of the tool with only stderr on a terminal wrote there, and its exit status. The tool
// shows its progress only to a terminal; stdout is dropped.
struct TerminalRun {
    std::string terminal;
    int exitCode = -1;
};
inline TerminalRun RunOnTerminal(std::vector<std::string> args, const std::string& windir) {
    std::string env = "WIN16_WINDIR=" + windir;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return {};
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        args.insert(args.begin(), ORVANEL_IMPORT_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        putenv(env.data());
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun run;
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the child has gone
        run.terminal.append(buf, static_cast<size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace import_test
