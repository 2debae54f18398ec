// What reaches the screen: the observer that displays use to present, and the record of copies
// (in memory for tests, and to the file the session names from the platform settings).
#include <cstdio>
#include <utility>

#include "draw_target.h"
#include "objects.h"

namespace win16::gdi {

ScreenObserver* SetScreenObserver(ScreenObserver* observer) { return std::exchange(State().observer, observer); }

void EnableBltLog(bool enable) { State().bltLogEnabled = enable; }
const std::vector<BltRecord>& BltLog() { return State().bltLog; }
void ClearBltLog() { State().bltLog.clear(); }

namespace {
struct LogFile {
    std::FILE* file = nullptr;
    std::string path;
    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    ~LogFile() { Close(); }
};

LogFile& File() {
    static LogFile log;
    return log;
}
}  // namespace

void LogScreenBltsTo(const std::string& path) {
    LogFile& log = File();
    if (log.path != path) log.Close();
    log.path = path;
    State().bltLogFile = !path.empty();
}

void RecordScreenBlt(const BltRecord& record) {
    GdiState& s = State();
    if (s.bltLogEnabled) s.bltLog.push_back(record);
    if (!s.bltLogFile) return;
    LogFile& log = File();
    if (!log.file) {
        log.file = std::fopen(log.path.c_str(), "w");
        if (!log.file) return;
    }
    std::fprintf(log.file, "%d %d %d %d %d %d %d %d %d %d\n", record.x, record.y, record.width, record.height,
                 record.xSrc, record.ySrc, record.written.left, record.written.top, record.written.right,
                 record.written.bottom);
    std::fflush(log.file);
}

}  // namespace win16::gdi
