// The profile fuzz target's seeds and every input it ever failed on, replayed through the same
// round (read every listed key, write one, read again) in the normal test build: each must keep
// every key the write was not about.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/profile_roundtrip.h"
#include "support/temp_dir.h"

namespace {

using namespace win16::test;

std::vector<std::filesystem::path> Inputs() {
    std::vector<std::filesystem::path> files;
    for (const char* dir : {"fuzz/corpus/profile", "fuzz/regressions/profile"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::string(ORVANEL_SOURCE_DIR) + "/" + dir, ec))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    return files;
}

TEST(ProfileFuzzReplay, EveryKeptInputKeepsWhatItDidNotWrite) {
    std::vector<std::filesystem::path> inputs = Inputs();
    ASSERT_FALSE(inputs.empty()) << "no corpus under " << ORVANEL_SOURCE_DIR << "/fuzz";
    TempDir dir;
    win16::kernel::PlatformSettings saved = win16::kernel::Settings(), s = saved;
    s.windowsDir = dir.Path();
    s.systemDir = dir / "system";
    win16::kernel::SetSettings(s);
    for (const auto& path : inputs) {
        std::string bytes = ReadWholeFile(path.string());
        EXPECT_EQ(profile_roundtrip::Run(dir.Path(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << path.filename();
    }
    win16::kernel::SetSettings(saved);
}

}  // namespace
