// What reaches the screen: the observer that displays use to present, and the record of copies
// (in memory for tests, and to the file named by the platform settings).
#include <cstdio>

#include "draw_target.h"
#include "objects.h"
#include "kernel/kernel_internal.h"

namespace win16::gdi {

void SetScreenObserver(std::function<void(const RECT& touched, ScreenWrite how)> observer) {
    State().observer = std::move(observer);
}

void EnableBltLog(bool enable) { State().bltLogEnabled = enable; }
const std::vector<BltRecord>& BltLog() { return State().bltLog; }
void ClearBltLog() { State().bltLog.clear(); }

namespace {
struct LogFile {
    std::FILE* file = nullptr;
    std::string path;
    ~LogFile() {
        if (file) std::fclose(file);
    }
};
}  // namespace


void RecordScreenBlt(const BltRecord& record) {
    GdiState& s = State();
    if (s.bltLogEnabled) s.bltLog.push_back(record);
    const std::string& path = kernel::Settings().bltLog;
    if (path.empty()) return;
    static LogFile log;
    if (!log.file || log.path != path) {
        if (log.file) std::fclose(log.file);
        log.file = std::fopen(path.c_str(), "w");
        log.path = path;
        if (!log.file) return;
    }
    std::fprintf(log.file, "%d %d %d %d %d %d %d %d %d %d\n", record.x, record.y, record.width, record.height,
                 record.xSrc, record.ySrc, record.written.left, record.written.top, record.written.right,
                 record.written.bottom);
    std::fflush(log.file);
}

}  // namespace win16::gdi
