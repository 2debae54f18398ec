// A settings (.ini) file as lines, kept byte for byte, so that changing one key rewrites only
// that key's line: other sections, comments, unknown lines and even binary junk stay as they
// were, line endings included. A UTF-8 byte-order mark before the first line (editors add one)
// is not part of that line, and is written back in front.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win16::kernel {

struct IniLine {
    std::string text;    // the line's bytes without its ending
    std::string ending;  // "\r\n", "\n", or "" for a last line without one
};

class IniFile {
public:
    static IniFile Parse(const std::string& bytes);
    std::string Bytes() const;

    // Sections and keys match without regard to case (Windows ANSI rules); the first of
    // duplicates is the one found.
    std::optional<size_t> FindSection(const std::string& section) const;  // line of the header
    std::optional<size_t> FindKey(size_t header, const std::string& key) const;
    std::string ValueAt(size_t line) const;  // trimmed, up to a NUL byte
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(size_t header) const;

    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

private:
    size_t SectionEnd(size_t header) const;  // one past the section's last line
    void InsertLine(size_t at, std::string text);

    std::vector<IniLine> lines_;
    bool byteOrderMark_ = false;
};

}  // namespace win16::kernel
