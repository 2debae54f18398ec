// What --help and --version print.
#pragma once

#include <string>

namespace win16::session {

std::string UsageText();
std::string VersionText();  // "orvanel 1.2"

}  // namespace win16::session
