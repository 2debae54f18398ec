// What the kernel offers the rest of the platform (not the program): the platform settings, the
// one clock, the module's resources, memory accounting and the Windows ANSI character rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "handle_table.h"
#include "win16.h"

namespace win16::kernel {

// Platform settings, read once from the WIN16_* environment variables (and the window an X
// screen saver host hands in).
struct PlatformSettings {
    std::string windowsDir;   // WIN16_WINDIR; default: $XDG_CONFIG_HOME/orvanel (~/.config/orvanel)
    bool windowsDirIsDefault = false;  // made (0700) on the first write when missing
    std::string systemDir;    // WIN16_SYSDIR; default: windowsDir + "/system"
    int screenWidth = 0;      // WIN16_SCREEN=WxH; 0 when not given (the display decides)
    int screenHeight = 0;
    int screenBits = 24;      // WIN16_SCREEN=WxHxD: 24 true colour, 8 a 256-colour palette, 4 the 16 VGA colours
    std::string display;      // WIN16_DISPLAY: "headless", "sdl" or empty (choose)
    std::string script;       // WIN16_SCRIPT: path of the headless script, empty for none
    std::string bltLog;       // WIN16_BLTLOG: file to which every copy to the screen is logged
    bool pace = true;         // WIN16_PACE=0: a real display draws a reveal at once, not at its old pace
    // WIN16_MEMORY=bytes: live global and local blocks and bitmap pixels together. An 8K picture
    // (7680 x 4320, 24 bits) takes about 233 MB: its file in a global block, its bitmap's pixels.
    uint64_t memoryLimit = uint64_t{512} << 20;
    bool plainRows = false;   // WIN16_PLAIN_ROWS=1: DIB rows converted by the plain loops only, no fast paths
    // WIN16_WINDOW, else XSCREENSAVER_WINDOW: an X window to draw into, as given (the session
    // parses it and says what is wrong with it); empty when not set.
    std::string window;
    std::string xscreensaverWindow;
};
const PlatformSettings& Settings();
// Tests and the driver may replace the settings before the platform starts.
void SetSettings(const PlatformSettings& settings);
// The settings the environment gives now (what Settings() reads the first time it is called).
PlatformSettings SettingsFromEnvironment();

// Makes the default Windows directory (and its parents, 0700) when it is missing; a directory
// given by WIN16_WINDIR is used as it is. True when the Windows directory exists afterwards.
bool CreateWindowsDirectory();

// The one clock: milliseconds since the platform started. Real (monotonic) unless made virtual;
// a virtual clock only moves when the driver advances it.
uint32_t Now();
bool ClockIsVirtual();
void SetVirtualClock(bool isVirtual);
void AdvanceClockTo(uint32_t ms);  // virtual clock only; never moves backwards

// The program's module: its instance handle, name and compiled resources (a .res image).
HINSTANCE ModuleInstance();
const char* ModuleName();  // "ORVANEL"
// The executable names its module (ORVANEL_MODULE_NAME) before the program starts.
void SetModuleName(const char* name);
// Entry points GetProcAddress finds. A zero module stands for an extension that is not loaded,
// so nothing registered under it is ever found.
void SetModuleExport(HINSTANCE module, const char* name, FARPROC proc);
// MakeProcInstance/FreeProcInstance accounting: doubleFrees counts frees of unknown instances.
HandleCounts ProcInstanceCounts();
void SetModuleResources(const uint8_t* data, size_t size);
struct ResourceData {
    const uint8_t* data;
    size_t size;
};
// type and name as Windows takes them: MAKEINTRESOURCE numbers or strings ("#100" is number 100).
std::optional<ResourceData> FindResourceData(LPCSTR type, LPCSTR name);
HandleCounts LoadedResourceCounts();  // LoadResource/FreeResource

// hPrevInstance: claims the module's instance lock for this Windows directory and scope (which
// screen or window the run draws on). Returns false when another process of the program already
// holds it. The lock lasts until the process ends. It lives in $XDG_RUNTIME_DIR, else in a
// private directory of the user's own under $TMPDIR or /tmp.
bool ClaimModuleInstance(const std::string& scope);
// The lock file that ClaimModuleInstance(scope) takes now; empty when no private directory is usable.
std::string InstanceLockPath(const std::string& scope);

HandleCounts GlobalBlockCounts();
HandleCounts LocalBlockCounts();
long GlobalUnlockErrors();  // GlobalUnlock of a block that was not locked
long GlobalBlocksLockedNow();
long LocalUnlockErrors();
uint64_t LiveBlockBytes();  // bytes of live global and local blocks
// The memory limit covers blocks and bitmap pixels together. ChargeMemory takes bytes from it
// (credit: bytes the caller gives back right after, so they do not count twice) and fails when
// they do not fit; RefundMemory gives them back.
bool ChargeMemory(uint64_t bytes, uint64_t credit = 0);
void RefundMemory(uint64_t bytes);
uint64_t ChargedMemory();
HandleCounts FileHandleCounts();  // _lopen/OpenFile/_lcreat against _lclose

// Windows ANSI (code page 1252) letter rules, shared by AnsiUpper, lstrcmpi and the list box.
char AnsiToUpper(char c);
char AnsiToLower(char c);
int AnsiCompareNoCase(const char* a, const char* b);  // lstrcmpi's order: <0, 0, >0

// Code page 1252 and Unicode (codepage.cpp). AnsiFromUnicode gives -1 for a character the code
// page lacks, AnsiCharFromUnicode '?'; AnsiFromUtf8 puts '?' for those and for malformed UTF-8,
// AnsiFromUtf8Exactly refuses them, saying what and where.
uint32_t UnicodeFromAnsi(uint8_t c);
int AnsiFromUnicode(uint32_t codePoint);
char AnsiCharFromUnicode(uint32_t codePoint);
std::string AnsiFromUtf8(std::string_view text);
bool AnsiFromUtf8Exactly(std::string_view text, std::string& out, std::string& error);
std::string Utf8FromAnsi(std::string_view text);

// Resolves a DOS-style name the way the file functions do (backslashes, drive letters, case-
// insensitive match in the directory) to a host path, or empty when nothing matches.
std::string HostPathFor(const std::string& dosName, const std::string& directory);

}  // namespace win16::kernel
