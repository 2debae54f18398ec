// Files: OpenFile and the _l* calls over a table of host file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/file_search.h"
#include "kernel/kernel.h"
#include "kernel/regular_file.h"

namespace win16::kernel {
namespace {

// DOS error codes as OpenFile reports them in nErrCode.
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
constexpr UINT kTooManyOpenFiles = 4;
constexpr UINT kAccessDenied = 5;

struct HostFile {
    UniqueFd fd;
    explicit HostFile(UniqueFd f) : fd(std::move(f)) {}
};

struct FileState {
    // DOS gives programs handles from 5 up; 0 to 4 are the standard devices.
    HandleTable<HostFile> table{5, 1};
};

FileState& Files() {
    static FileState state;
    return state;
}

UINT ErrorCode(int err) {
    switch (err) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        default: return kAccessDenied;
    }
}

int AccessFlags(int mode) {
    switch (mode & 3) {
        case OF_WRITE: return O_WRONLY;
        case OF_READWRITE: return O_RDWR;
        default: return O_RDONLY;
    }
}

// Opens a host file as a DOS handle. Only regular files open, and the open never waits: a FIFO,
// a device, a socket or a directory is not a file DOS can open.
HFILE OpenHost(const std::string& path, int flags, mode_t createMode, UINT* errCode) {
    UniqueFd fd = OpenRegularFile(path, flags, createMode);
    if (!fd) {
        if (errCode) *errCode = ErrorCode(errno);
        return HFILE_ERROR;
    }
    uint16_t h = Files().table.Add(std::make_unique<HostFile>(std::move(fd)));
    if (!h) {
        if (errCode) *errCode = kTooManyOpenFiles;
        return HFILE_ERROR;
    }
    return h;
}

HostFile* FileOf(HFILE hf) {
    if (hf <= 0 || hf > 0xFFFF) {
        Files().table.Get(0);  // counted as a stale use
        return nullptr;
    }
    return Files().table.Get(static_cast<uint16_t>(hf));
}

void SetPathName(OFSTRUCT* of, const std::string& path) {
    std::size_t n = path.size() < OFS_MAXPATHNAME - 1 ? path.size() : OFS_MAXPATHNAME - 1;
    std::memcpy(of->szPathName, path.data(), n);
    of->szPathName[n] = '\0';
}

// The full name OF_PARSE reports: the name made absolute, separators as on the host.
std::string FullName(const std::string& dosName) {
    std::string name = dosName;
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    if (!name.empty() && name[0] == '/') return name;
    return CurrentDirectoryPath() + "/" + name;
}

}  // namespace

HandleCounts FileHandleCounts() { return Files().table.Counts(); }

}  // namespace win16::kernel

using namespace win16::kernel;

extern "C" {

HFILE WINAPI OpenFile(LPCSTR lpszFile, OFSTRUCT FAR* lpOpenBuff, UINT fuMode) {
    OFSTRUCT local;
    OFSTRUCT* of = lpOpenBuff ? lpOpenBuff : &local;
    std::string name = (fuMode & OF_REOPEN) ? std::string(of->szPathName, strnlen(of->szPathName, OFS_MAXPATHNAME))
                                            : std::string(lpszFile ? lpszFile : "");
    of->cBytes = sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    if (name.empty()) {
        of->nErrCode = kFileNotFound;
        of->szPathName[0] = '\0';
        return HFILE_ERROR;
    }
    if (fuMode & OF_PARSE) {
        SetPathName(of, FullName(name));
        return 0;
    }
    if (fuMode & OF_CREATE) {
        // A new file goes where the name says, a bare name in the current directory.
        std::string path = HostPathForCreate(name, CurrentDirectoryPath());
        if (path.empty()) {
            of->nErrCode = kPathNotFound;
            SetPathName(of, FullName(name));
            return HFILE_ERROR;
        }
        SetPathName(of, path);
        int access = (fuMode & 3) == OF_READ ? O_RDWR : AccessFlags(fuMode);
        HFILE hf = OpenHost(path, access | O_CREAT | O_TRUNC, 0666, &of->nErrCode);
        if (hf != HFILE_ERROR && (fuMode & OF_EXIST)) _lclose(hf);
        return hf;
    }
    std::string path = SearchFile(name);
    if (path.empty()) {
        of->nErrCode = kFileNotFound;
        SetPathName(of, FullName(name));
        return HFILE_ERROR;
    }
    SetPathName(of, path);
    if (fuMode & OF_DELETE) {
        if (unlink(path.c_str()) != 0) {
            of->nErrCode = ErrorCode(errno);
            return HFILE_ERROR;
        }
        return 1;
    }
    HFILE hf = OpenHost(path, AccessFlags(fuMode), 0, &of->nErrCode);
    // OF_EXIST only asks whether the file can be opened: it is closed again at once, and the
    // (now closed) handle value tells success.
    if (hf != HFILE_ERROR && (fuMode & OF_EXIST)) _lclose(hf);
    return hf;
}

HFILE WINAPI _lopen(LPCSTR lpszFilename, int fnOpenMode) {
    if (!lpszFilename) return HFILE_ERROR;
    std::string path = HostPathFor(lpszFilename, CurrentDirectoryPath());
    if (path.empty()) return HFILE_ERROR;
    return OpenHost(path, AccessFlags(fnOpenMode), 0, nullptr);
}

// Attribute 1 makes the new file read-only, as the DOS attribute does.
HFILE WINAPI _lcreat(LPCSTR lpszFilename, int fnAttribute) {
    if (!lpszFilename) return HFILE_ERROR;
    std::string path = HostPathForCreate(lpszFilename, CurrentDirectoryPath());
    if (path.empty()) return HFILE_ERROR;
    mode_t mode = (fnAttribute & 1) ? 0444 : 0666;
    return OpenHost(path, O_RDWR | O_CREAT | O_TRUNC, mode, nullptr);
}

UINT WINAPI _lread(HFILE hf, void _huge* hpvBuffer, UINT cbBuffer) {
    HostFile* f = FileOf(hf);
    if (!f || (!hpvBuffer && cbBuffer)) return static_cast<UINT>(HFILE_ERROR);
    auto* p = static_cast<uint8_t*>(hpvBuffer);
    UINT done = 0;
    while (done < cbBuffer) {
        ssize_t n = read(f->fd.get(), p + done, cbBuffer - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(HFILE_ERROR);
        }
        if (n == 0) break;
        done = static_cast<UINT>(done + n);
    }
    return done;
}

// A count of 0 cuts the file at the current position, as DOS does.
UINT WINAPI _lwrite(HFILE hf, const void _huge* hpvBuffer, UINT cbBuffer) {
    HostFile* f = FileOf(hf);
    if (!f) return static_cast<UINT>(HFILE_ERROR);
    if (cbBuffer == 0) {
        off_t pos = lseek(f->fd.get(), 0, SEEK_CUR);
        if (pos < 0 || ftruncate(f->fd.get(), pos) != 0) return static_cast<UINT>(HFILE_ERROR);
        return 0;
    }
    if (!hpvBuffer) return static_cast<UINT>(HFILE_ERROR);
    auto* p = static_cast<const uint8_t*>(hpvBuffer);
    UINT done = 0;
    while (done < cbBuffer) {
        ssize_t n = write(f->fd.get(), p + done, cbBuffer - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? done : static_cast<UINT>(HFILE_ERROR);
        }
        if (n == 0) break;
        done = static_cast<UINT>(done + n);
    }
    return done;
}

LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin) {
    HostFile* f = FileOf(hf);
    if (!f) return HFILE_ERROR;
    int whence = nOrigin == 0 ? SEEK_SET : nOrigin == 1 ? SEEK_CUR : nOrigin == 2 ? SEEK_END : -1;
    if (whence < 0) return HFILE_ERROR;
    off_t pos = lseek(f->fd.get(), lOffset, whence);
    if (pos < 0 || pos > 0x7FFFFFFF) return HFILE_ERROR;
    return static_cast<LONG>(pos);
}

HFILE WINAPI _lclose(HFILE hf) {
    if (hf <= 0 || hf > 0xFFFF) {
        Files().table.Remove(0);  // counted as a double close
        return HFILE_ERROR;
    }
    return Files().table.Remove(static_cast<uint16_t>(hf)) ? 0 : HFILE_ERROR;
}

}
