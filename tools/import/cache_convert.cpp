// orvanel-import --convert: the saver's pictures folder. The saver hands in pairs of a photo and
// the cache file it wants, and each photo is fitted and converted exactly as an import converts
// it, then written beside its name and renamed into place (a reader sees no half picture). No
// settings file is read or written. One line a pair on stdout: "ok FILE" or "failed PHOTO: why".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cache_convert.h"
#include "photo_convert.h"

namespace orvanel_import {
namespace {

bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temp = path + ".part" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot write " + temp;
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace

int ConvertForCache(const char* argv0, Size screen, const std::vector<std::string>& pairs) {
    Decoder decoder(argv0);
    if (!decoder.Ready()) {
        std::fprintf(stderr, "orvanel-import: libvips did not start\n");
        return 2;
    }
    int failed = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::string error;
        std::vector<uint8_t> bmp;
        if (ConvertPhotoToBmp(decoder, pairs[i], screen, bmp, error) && WriteReplacing(pairs[i + 1], bmp, error)) {
            std::printf("ok %s\n", pairs[i + 1].c_str());
        } else {
            std::printf("failed %s: %s\n", pairs[i].c_str(), error.c_str());
            std::fprintf(stderr, "orvanel-import: %s: not shown: %s\n", pairs[i].c_str(), error.c_str());
            ++failed;
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}

}  // namespace orvanel_import
