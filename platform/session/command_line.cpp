#include "session/command_line.h"

#include <cstdlib>

namespace win16::session {

namespace {

// "--name" or "-name", with the value after "=" when there is one.
bool IsOption(const std::string& argument, const char* name, std::optional<std::string>* inlineValue = nullptr) {
    std::string body;
    if (argument.rfind("--", 0) == 0) body = argument.substr(2);
    else if (argument.rfind("-", 0) == 0) body = argument.substr(1);
    else return false;
    if (body == name) return true;
    std::string prefix = std::string(name) + "=";
    if (!inlineValue || body.rfind(prefix, 0) != 0) return false;
    *inlineValue = body.substr(prefix.size());
    return true;
}

// The option's argument is the next one, when there is one.
bool TakeValue(const std::vector<std::string>& arguments, size_t& i, std::optional<std::string>& value) {
    if (i + 1 >= arguments.size()) return false;
    value = arguments[++i];
    return true;
}

}  // namespace

std::optional<uint32_t> ParseWindowId(const std::string& text) {
    int base = 10;
    size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    if (start >= text.size()) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& arguments, PlatformOptions& options) {
    options = PlatformOptions{};
    std::vector<std::string> rest;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> value;
        if (IsOption(argument, "window-id", &value)) {
            if (!value) {
                if (i + 1 >= arguments.size()) return "orvanel: " + argument + " needs a window id (0x... or decimal)";
                value = arguments[++i];
            }
            std::optional<uint32_t> id = ParseWindowId(*value);
            if (!id) return "orvanel: " + argument + ": '" + *value + "' is not a window id (0x... or decimal)";
            options.windowId = id;
        } else if (IsOption(argument, "delay", &value)) {
            if (!value && !TakeValue(arguments, i, value)) return "orvanel: " + argument + " needs a number of seconds (10 to 60)";
            char* end = nullptr;
            long seconds = std::strtol(value->c_str(), &end, 10);
            if (value->empty() || *end || seconds < 10 || seconds > 60)
                return "orvanel: " + argument + ": '" + *value + "' is not a number of seconds from 10 to 60";
            options.delay = static_cast<int>(seconds);
        } else if (IsOption(argument, "pictures", &value)) {
            if ((!value && !TakeValue(arguments, i, value)) || value->empty()) return "orvanel: " + argument + " needs a folder";
            options.pictures = *value;
        } else if (IsOption(argument, "recursive")) {
            options.recursive = true;
        } else if (IsOption(argument, "in-turn")) {
            options.inTurn = true;
        } else if (argument == "--add-to-xscreensaver") {
            options.addToXscreensaver = true;
        } else if (IsOption(argument, "root")) {
            options.root = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            rest.push_back(argument);
        }
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i) options.programLine += ' ';
        options.programLine += rest[i];
    }
    return std::nullopt;
}

}  // namespace win16::session
