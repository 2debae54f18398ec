// libFuzzer target for the private-profile functions: the input is a settings file (and the
// choice of one write); every section and key it lists is read, one key is written, and the
// file is read again. Any key the write was not about must read as before. The Windows
// directory is on a memory file system when there is one, so that a write's flush costs nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "profile_roundtrip.h"

namespace {

const std::string& WindowsDir() {
    static const std::string dir = [] {
        struct stat st;
        std::string pattern = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm/orvanel_profile_XXXXXX"
                                                                                 : "/tmp/orvanel_profile_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        win16::kernel::PlatformSettings settings = win16::kernel::Settings();
        settings.windowsDir = pattern;
        settings.systemDir = pattern + "/system";
        win16::kernel::SetSettings(settings);
        return pattern;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string broken = profile_roundtrip::Run(WindowsDir(), data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "profile_fuzz: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
