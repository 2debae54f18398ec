#include "support/window_dump.h"

#include <sstream>

namespace win16::test {

namespace {

// Reads one word starting at i: a bare word, key=value or key="quoted value".
bool NextWord(const std::string& s, size_t& i, std::string& key, std::string& value, bool& isField) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) return false;
    key.clear();
    value.clear();
    isField = false;
    while (i < s.size() && s[i] != ' ' && s[i] != '=') key += s[i++];
    if (i >= s.size() || s[i] != '=') return true;
    isField = true;
    ++i;
    if (i < s.size() && s[i] == '"') {
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) ++i;
            value += s[i++];
        }
        if (i < s.size()) ++i;  // the closing quote
    } else {
        while (i < s.size() && s[i] != ' ') value += s[i++];
    }
    return true;
}

}  // namespace

std::vector<DumpRecord> ParseDump(const std::string& dump) {
    std::vector<DumpRecord> records;
    std::istringstream in(dump);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        DumpRecord r;
        r.line = number;
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        r.indent = static_cast<int>(i);
        r.text = line.substr(i);
        std::string key, value;
        bool isField = false;
        bool first = true;
        while (NextWord(line, i, key, value, isField)) {
            if (isField) {
                r.fields[key] = value;
            } else if (first) {
                r.kind = key;
            }
            first = false;
        }
        if (!r.text.empty()) records.push_back(std::move(r));
    }
    return records;
}

std::vector<DumpRecord> FindRecords(const std::vector<DumpRecord>& records, const std::string& key,
                                    const std::string& value) {
    std::vector<DumpRecord> out;
    for (const DumpRecord& r : records)
        if (r.Has(key) && r.Get(key) == value) out.push_back(r);
    return out;
}

std::optional<DumpRecord> FindRecord(const std::vector<DumpRecord>& records, const std::string& key,
                                     const std::string& value) {
    std::vector<DumpRecord> found = FindRecords(records, key, value);
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

}  // namespace win16::test
