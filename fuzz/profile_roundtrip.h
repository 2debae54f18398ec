// One round of the private-profile functions on a settings file of arbitrary bytes: every
// section and key the file lists is read, one key is written, and everything is read again.
// Shared by the fuzz target and the test that replays its corpus and regressions.
//
// Input: byte 0 picks the section (one the file lists, or a new one), byte 1 the key (likewise),
// byte 2 the value (odd: empty; even: byte 3 and the number in byte 2); the rest of the input,
// from byte 4 on, is the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "win16.h"

namespace profile_roundtrip {

inline const char* const kFile = "control.ini";
// What a read gives for a missing key: no value can hold a line feed.
inline const char* const kMissing = "\nmissing";

// A list of names as GetPrivateProfileString returns it (each NUL-terminated, a final NUL).
inline std::vector<std::string> SplitList(const std::vector<char>& buf, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n;) {
        std::string name(&buf[static_cast<size_t>(i)]);
        if (name.empty()) break;
        i += static_cast<int>(name.size()) + 1;
        names.push_back(name);
    }
    return names;
}

struct Snapshot {
    std::vector<std::string> sections;
    // (section, key) as listed -> value read
    std::map<std::pair<std::string, std::string>, std::string> values;
};

inline std::string Upper(std::string s) {
    for (char& c : s) c = win16::kernel::AnsiToUpper(c);
    return s;
}

inline Snapshot Read(size_t room) {
    Snapshot snap;
    std::vector<char> buf(room);
    int size = static_cast<int>(room);
    snap.sections = SplitList(buf, GetPrivateProfileString(nullptr, nullptr, "", buf.data(), size, kFile));
    for (const std::string& section : snap.sections) {
        std::vector<std::string> keys =
            SplitList(buf, GetPrivateProfileString(section.c_str(), nullptr, "", buf.data(), size, kFile));
        for (const std::string& key : keys) {
            // The default must never come back for a key the file lists.
            GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buf.data(), size, kFile);
            snap.values[{Upper(section), Upper(key)}] = buf.data();
            GetPrivateProfileInt(section.c_str(), key.c_str(), 7, kFile);
        }
    }
    return snap;
}

// Writes the file into `dir` (the Windows directory) and runs the round. Returns an empty
// string when every promise held, else what broke.
inline std::string Run(const std::string& dir, const uint8_t* data, size_t size) {
    if (size < 4) return "";
    std::string path = dir + "/" + kFile;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write " + path;
    std::fwrite(data + 4, 1, size - 4, f);
    std::fclose(f);

    // Room for any list or value the file can hold, and for the value written.
    size_t room = size + 64;
    Snapshot before = Read(room);
    for (const auto& [name, value] : before.values)
        if (value == kMissing) return "listed key " + name.second + " reads as missing";

    std::string section, key;
    if (!before.sections.empty() && data[0] % 4 != 0)
        section = before.sections[data[0] % before.sections.size()];
    else
        section = "Fz" + std::to_string(data[0]);
    std::vector<std::string> keys;
    for (const auto& [name, value] : before.values)
        if (name.first == Upper(section)) keys.push_back(name.second);
    if (!keys.empty() && data[1] % 4 != 0)
        key = keys[data[1] % keys.size()];
    else
        key = "K" + std::to_string(data[1]);

    char first[2] = {static_cast<char>(data[3]), '\0'};
    std::string value = (data[2] & 1) ? "" : std::string(first) + std::to_string(data[2]);
    BOOL written = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFile);

    Snapshot after = Read(room);
    // Every key not written reads as before; the written one reads back as written (trimmed of
    // the blanks a read takes off, cut at a NUL).
    for (const auto& [name, old] : before.values) {
        if (written && name == std::make_pair(Upper(section), Upper(key))) continue;
        auto it = after.values.find(name);
        if (it == after.values.end()) return "[" + name.first + "] " + name.second + " lost by the write";
        if (it->second != old) return "[" + name.first + "] " + name.second + " changed by the write";
    }
    if (written) {
        std::vector<char> buf(room);
        GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buf.data(), static_cast<int>(room), kFile);
        std::string want = value;
        while (!want.empty() && (want.back() == ' ' || want.back() == '\t')) want.pop_back();
        size_t lead = want.find_first_not_of(" \t");
        want = lead == std::string::npos ? "" : want.substr(lead);
        if (buf.data() != want) return "written key reads back as '" + std::string(buf.data()) + "'";
    } else if (before.values != after.values) {
        return "a refused write changed the file";
    }
    for (const std::string& old : before.sections) {
        bool found = false;
        for (const std::string& now : after.sections) found = found || Upper(now) == Upper(old);
        if (!found) return "section [" + old + "] lost by the write";
    }
    return "";
}

}  // namespace profile_roundtrip
