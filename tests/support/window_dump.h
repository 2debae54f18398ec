// The window dump (`dump` step, user::DumpWindows) read back for checks: one record a line,
// the words of the form key=value taken apart (a value in double quotes may hold blanks and
// \" or \\ escapes). Lines without such words are kept as text only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win16::test {

struct DumpRecord {
    int line = 0;          // 1-based line in the dump
    int indent = 0;        // leading blanks (nesting of child windows)
    std::string text;      // the line as written, without the indent
    std::string kind;      // the first word when it is not key=value ("window", "control"...)
    std::map<std::string, std::string> fields;

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    std::string Get(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

std::vector<DumpRecord> ParseDump(const std::string& dump);

// The records whose field `key` equals `value`.
std::vector<DumpRecord> FindRecords(const std::vector<DumpRecord>& records, const std::string& key,
                                    const std::string& value);
// The one record with key=value; nullopt when there is none (or more than one).
std::optional<DumpRecord> FindRecord(const std::vector<DumpRecord>& records, const std::string& key,
                                     const std::string& value);

}  // namespace win16::test
