// Parsing and editing settings files. A line is a section header when its first non-blank
// character is '[', a comment when it is ';', a key when it holds '='; every other line is kept
// but means nothing. Names and values are trimmed of blanks (spaces and tabs).
#include "kernel/ini_file.h"

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

const char* const kNewLine = "\r\n";  // what Windows writes
const std::string kByteOrderMark = "\xEF\xBB\xBF";

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Names and values are read as C strings, so one holding a NUL byte ends there; blanks are
// trimmed after that, so that what a listing gives is what a look-up finds.
std::string CString(const std::string& s) { return s.substr(0, s.find('\0')); }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AnsiToUpper(a[i]) != AnsiToUpper(b[i])) return false;
    }
    return true;
}

size_t FirstNonBlank(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && Blank(s[i])) ++i;
    return i;
}

std::optional<std::string> SectionName(const IniLine& line) {
    size_t i = FirstNonBlank(line.text);
    if (i >= line.text.size() || line.text[i] != '[') return std::nullopt;
    size_t close = line.text.find(']', i + 1);
    size_t end = close == std::string::npos ? line.text.size() : close;
    return Trim(CString(line.text.substr(i + 1, end - i - 1)));
}

// The key of a key line, or nothing for headers, comments and lines without '='.
std::optional<std::string> KeyName(const IniLine& line) {
    size_t i = FirstNonBlank(line.text);
    if (i >= line.text.size() || line.text[i] == '[' || line.text[i] == ';') return std::nullopt;
    size_t eq = line.text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(CString(line.text.substr(0, eq)));
}

void AddUnique(std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names) {
        if (SameName(n, name)) return;
    }
    names.push_back(name);
}

}  // namespace

IniFile IniFile::Parse(const std::string& bytes) {
    IniFile file;
    size_t i = 0;
    if (bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        file.byteOrderMark_ = true;
        i = kByteOrderMark.size();
    }
    while (i < bytes.size()) {
        size_t nl = bytes.find('\n', i);
        IniLine line;
        if (nl == std::string::npos) {
            line.text = bytes.substr(i);
            i = bytes.size();
        } else {
            size_t end = nl;
            if (end > i && bytes[end - 1] == '\r') --end;
            line.text = bytes.substr(i, end - i);
            line.ending = bytes.substr(end, nl + 1 - end);
            i = nl + 1;
        }
        file.lines_.push_back(std::move(line));
    }
    return file;
}

std::string IniFile::Bytes() const {
    std::string out = byteOrderMark_ ? kByteOrderMark : std::string();
    for (const IniLine& line : lines_) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

std::optional<size_t> IniFile::FindSection(const std::string& section) const {
    std::string want = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i]);
        if (name && SameName(*name, want)) return i;
    }
    return std::nullopt;
}

size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
}

std::optional<size_t> IniFile::FindKey(size_t header, const std::string& key) const {
    std::string want = Trim(key);
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        auto name = KeyName(lines_[i]);
        if (name && SameName(*name, want)) return i;
    }
    return std::nullopt;
}

std::string IniFile::ValueAt(size_t line) const {
    const std::string& text = lines_[line].text;
    return Trim(CString(text.substr(text.find('=') + 1)));
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const IniLine& line : lines_) {
        if (auto name = SectionName(line)) AddUnique(names, *name);
    }
    return names;
}

std::vector<std::string> IniFile::KeyNames(size_t header) const {
    std::vector<std::string> names;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (auto name = KeyName(lines_[i])) AddUnique(names, *name);
    }
    return names;
}

void IniFile::InsertLine(size_t at, std::string text) {
    // A line that was the file's last, without an ending, gets one when a line follows it.
    if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = kNewLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), IniLine{std::move(text), kNewLine});
}

void IniFile::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    auto header = FindSection(section);
    if (!header) {
        // A new section goes at the end, after a blank line when the file has text.
        size_t at = lines_.size();
        if (at > 0 && !Trim(lines_[at - 1].text).empty()) InsertLine(at++, "");
        InsertLine(at++, "[" + Trim(section) + "]");
        InsertLine(at, Trim(key) + "=" + value);
        return;
    }
    if (auto line = FindKey(*header, key)) {
        // Keep the key as it is spelt in the file, and the line's own ending.
        std::string& text = lines_[*line].text;
        text = text.substr(0, text.find('=') + 1) + value;
        return;
    }
    // A new key goes after the section's last line that is not blank.
    size_t at = *header + 1;
    for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i) {
        if (!Trim(lines_[i].text).empty()) at = i + 1;
    }
    InsertLine(at, Trim(key) + "=" + value);
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    auto header = FindSection(section);
    if (!header) return false;
    auto line = FindKey(*header, key);
    if (!line) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

bool IniFile::DeleteSection(const std::string& section) {
    auto header = FindSection(section);
    if (!header) return false;
    size_t end = SectionEnd(*header);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

}  // namespace win16::kernel
