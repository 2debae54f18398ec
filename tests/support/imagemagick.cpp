/*
 * Finds ImageMagick on PATH and runs it in a child process, so that tests can have it make a BMP
 * and decode that BMP again. The search result is kept for the whole process, and each conversion
 * works in its own temporary directory. A tool that is missing or fails shows as a nonzero result,
 * or as an empty BMP.
 */
#include "support/imagemagick.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/temp_dir.h"

namespace win16::test {
namespace {

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string p = path;
    size_t start = 0;
    // "/usr/bin::/bin" gives starts 0, 9 and 10; the empty entry at 9 is skipped. With a trailing
    // colon, start equals the size, where substr still yields an empty string.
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

// Runs `tool` with `args`, its stdout and stderr into `output`; its exit code, -1 when it could
// not run.
int RunTool(const std::string& tool, const std::vector<std::string>& args, std::string* output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> all{tool};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, which must stay unchanged until execv.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // The output is drained before waitpid, as a tool blocked on a full pipe would never end.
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

std::string FindConverter() {
    std::string magick = OnPath("magick");
    if (!magick.empty()) return magick;
    // Other programs are called "convert" too (a disk converter, GraphicsMagick's shim).
    std::string convert = OnPath("convert");
    std::string version;
    if (convert.empty() || RunTool(convert, {"-version"}, &version) != 0) return {};
    return version.find("ImageMagick") != std::string::npos ? convert : std::string();
}

}  // namespace

std::string ImageMagickConverter() {
    // Searched once, on first use; an empty result is kept too, so a later change of PATH has no
    // effect.
    static const std::string converter = FindConverter();
    return converter;
}

int RunImageMagick(const std::vector<std::string>& args, std::string* output) {
    std::string tool = ImageMagickConverter();
    return tool.empty() ? -1 : RunTool(tool, args, output);
}

std::vector<uint8_t> ConvertToBmp(const std::vector<uint32_t>& pixels, int w, int h, const std::string& options,
                                  std::vector<uint8_t>& decoded) {
    TempDir dir;
    std::ostringstream ppm;
    ppm << "P3\n" << w << " " << h << "\n255\n";
    // The top byte is dropped: 0x00FF8000 becomes "255 128 0". `pixels` must hold w * h values,
    // row by row.
    for (uint32_t p : pixels) ppm << ((p >> 16) & 255) << " " << ((p >> 8) & 255) << " " << (p & 255) << "\n";
    dir.Write("in.ppm", ppm.str());
    std::vector<std::string> args{dir / "in.ppm"};
    std::istringstream words(options);
    // Options are split at white space with no quoting, and stand between input and output so that
    // they act on the image read.
    for (std::string word; words >> word;) args.push_back(word);
    args.push_back("BMP3:" + (dir / "out.bmp"));
    std::string output;
    if (RunImageMagick(args, &output) != 0) return {};
    // Decodes the BMP just written, not the source, so `decoded` shows what the options did to the
    // colours, three bytes a pixel. On failure `decoded` is left as it was.
    if (RunImageMagick({dir / "out.bmp", "-depth", "8", "rgb:" + (dir / "out.rgb")}, &output) != 0) return {};
    std::string file = dir.Read("out.bmp"), raw = dir.Read("out.rgb");
    decoded.assign(raw.begin(), raw.end());
    return std::vector<uint8_t>(file.begin(), file.end());
}

}  // namespace win16::test
