/*
 * Sorts a command line into one of the program's three forms and supplies the usage text for them.
 * The whole line is compared, not its first word: "/S" is the saver, while "/s 5", "/s" with a
 * trailing space and an empty line all fall through to the dialog without an owner.
 */
#include "session/program_forms.h"

#include <strings.h>

namespace win16::session {

namespace {

// The three spellings of a mode, compared as the program does (lstrcmpi on ASCII letters).
bool IsMode(const std::string& line, char letter) {
    // Each array ends in 0 so that strcasecmp can read it; for 's' they hold "/s", "-s" and "s".
    const char slash[] = {'/', letter, 0}, dash[] = {'-', letter, 0}, bare[] = {letter, 0};
    return strcasecmp(line.c_str(), slash) == 0 || strcasecmp(line.c_str(), dash) == 0 || strcasecmp(line.c_str(), bare) == 0;
}

}  // namespace

ProgramForm FormOf(const std::string& commandLine) {
    if (IsMode(commandLine, 's')) return ProgramForm::Saver;
    if (IsMode(commandLine, 'c')) return ProgramForm::ConfigureOwned;
    return ProgramForm::Configure;
}

const char* ProgramFormsUsage() {
    return "  /s                run the saver (also -s or s, in any letter case)\n"
           "  /c                open the configuration dialog, owned by the active window (-c, c)\n"
           "  anything else     open the configuration dialog on its own\n";
}

}  // namespace win16::session
