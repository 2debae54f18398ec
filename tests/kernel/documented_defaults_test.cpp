// The defaults the man page and the settings page (docs/platform-settings.md) state for the
// platform's variables are the ones the platform uses: each is read from the text of both and
// compared with the settings the platform takes from an environment without the variable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "kernel/kernel.h"

namespace {

using win16::kernel::PlatformSettings;
using win16::kernel::SettingsFromEnvironment;

std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(ORVANEL_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the man page says of a variable: the paragraph from ".B NAME" to the next ".TP", its
// roff requests and escapes removed, on one line.
std::string ManPageEntry(const std::string& page, const std::string& variable) {
    size_t at = page.find("\n.B " + variable + "\n");
    if (at == std::string::npos) return {};
    size_t end = page.find("\n.TP", at + 1);
    std::string entry = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string text;
    for (size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '\n') {
            // A request line (".B WORD", ".IR a b") gives its words.
            if (i + 1 < entry.size() && entry[i + 1] == '.') {
                size_t space = entry.find_first_of(" \n", i + 1);
                i = space == std::string::npos || entry[space] == '\n' ? (space == std::string::npos ? entry.size() : space - 1) : space;
            }
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else if (entry[i] == '\\' && i + 1 < entry.size() && entry[i + 1] == '-') {
            text += '-';
            ++i;
        } else {
            text += entry[i];
        }
    }
    return text;
}

// The settings page's table row of a variable.
std::string SettingsRow(const std::string& page, const std::string& variable) {
    size_t at = page.find("| `" + variable + "` |");
    if (at == std::string::npos) return {};
    return page.substr(at, page.find('\n', at) - at);
}

// "default 512 MiB" (or KiB, GiB) as bytes.
std::optional<uint64_t> DefaultBytes(const std::string& text) {
    size_t at = text.find("default ");
    if (at == std::string::npos) return std::nullopt;
    const char* p = text.c_str() + at + 8;
    char* end = nullptr;
    unsigned long long n = std::strtoull(p, &end, 10);
    if (end == p) return std::nullopt;
    std::string unit(end, std::min<size_t>(4, std::strlen(end)));
    int shift = unit == " KiB" ? 10 : unit == " MiB" ? 20 : unit == " GiB" ? 30 : -1;
    if (shift < 0) return std::nullopt;
    return static_cast<uint64_t>(n) << shift;
}

class DocumentedDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"WIN16_WINDIR", "WIN16_SYSDIR", "WIN16_SCREEN", "WIN16_MEMORY", "XDG_CONFIG_HOME"}) {
            if (const char* value = getenv(v)) saved_.emplace_back(v, value);
            unsetenv(v);
        }
        if (const char* home = getenv("HOME")) saved_.emplace_back("HOME", home);
        setenv("HOME", "/home/someone", 1);
        settings_ = SettingsFromEnvironment();
        page_ = ReadSource("packaging/orvanel.6");
        settings_page_ = ReadSource("docs/platform-settings.md");
        ASSERT_FALSE(page_.empty() || settings_page_.empty());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
    PlatformSettings settings_;
    std::string page_, settings_page_;
};

TEST_F(DocumentedDefaults, MemoryLimit) {
    std::string entry = ManPageEntry(page_, "WIN16_MEMORY"), row = SettingsRow(settings_page_, "WIN16_MEMORY");
    std::optional<uint64_t> man = DefaultBytes(entry), documented = DefaultBytes(row);
    ASSERT_TRUE(man) << "no default in the man page's entry: " << entry;
    ASSERT_TRUE(documented) << "no default in the settings page's row: " << row;
    EXPECT_EQ(*man, settings_.memoryLimit) << entry;
    EXPECT_EQ(*documented, settings_.memoryLimit) << row;
}

// The directories, with HOME=/home/someone and XDG_CONFIG_HOME unset: what both texts state,
// read as a shell would (XDG_CONFIG_HOME's own default being ~/.config), is what is used.
TEST_F(DocumentedDefaults, Directories) {
    struct Case {
        const char* variable;
        const char* stated;
        std::string expanded;
        const std::string& used;
    } cases[] = {
        {"WIN16_WINDIR", "~/.config/orvanel", "/home/someone/.config/orvanel", settings_.windowsDir},
        {"WIN16_WINDIR", "$XDG_CONFIG_HOME/orvanel", "/home/someone/.config/orvanel", settings_.windowsDir},
        {"WIN16_SYSDIR", "$WIN16_WINDIR/system", settings_.windowsDir + "/system", settings_.systemDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.stated);
        EXPECT_NE(ManPageEntry(page_, c.variable).find(c.stated), std::string::npos) << ManPageEntry(page_, c.variable);
        EXPECT_NE(SettingsRow(settings_page_, c.variable).find(c.stated), std::string::npos)
            << SettingsRow(settings_page_, c.variable);
        EXPECT_EQ(c.used, c.expanded);
    }
}

}  // namespace
