/*
 * Puts POSIX file calls behind the kernel's file interface: descriptors, whole-count reads and
 * writes, file kinds, directories, renames and listings. Each open goes through openRegular, which
 * opens without blocking and refuses anything but a regular file, so a pipe or device path fails
 * at once instead of hanging. Failures show up in return values, and errno is left set for
 * lastFailureText to turn into text and for clearLastFailure to reset.
 */
#include "platform/kernel/NativeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Kernel {
namespace {

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::kRegular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::kDirectory;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::kNamedPipe;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::kDevice;
    }
    return S_ISSOCK(mode) ? FileKind::kSocket : FileKind::kUnknown;
}

// Opens without waiting (a named pipe would wait for its other end, a device for its line) and
// keeps the descriptor only for a regular file, which then reads and writes as usual.
FileDescriptor openRegular(const std::string& path, int flags, mode_t mode = 0) {
    // O_CLOEXEC keeps the descriptor out of started programs, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        return kNoFile;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // errno is chosen before close and set after it, so close cannot overwrite it; when fstat
        // fails, info stays zero and ENXIO is reported.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = error;
        return kNoFile;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored, so later reads and writes wait as usual.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

template <class Keep>
std::vector<std::string> listNames(const std::string& directory, Keep keep) {
    std::vector<std::string> names;
    std::error_code error;
    // An error ends the listing without a report; the names found up to then are still returned,
    // sorted by byte value.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (keep(*it)) {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `transfer(done, remaining)` (one read or write) until `count` bytes have moved, the file
// ends or a call fails; interrupted calls are retried.
template <class Transfer>
uint32_t transferAll(uint32_t count, Transfer transfer) {
    uint32_t total = 0;
    while (total < count) {
        const ssize_t n = transfer(total, count - total);
        // A call interrupted by a signal is retried and adds nothing to the total.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // 0 means end of file or nothing written, and a negative value is an error; either way the
        // partial total is returned.
        if (n <= 0) {
            break;
        }
        total += static_cast<uint32_t>(n);
    }
    return total;
}

}  // namespace

FileDescriptor openExistingFile(const std::string& path) {
    const FileDescriptor fd = openRegular(path, O_RDWR);
    // When write access is refused the file is opened read-only, so the descriptor returned may
    // not write.
    if (fd == kNoFile && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        return openRegular(path, O_RDONLY);
    }
    return fd;
}

FileDescriptor openFileForReading(const std::string& path) { return openRegular(path, O_RDONLY); }

// The 0666 mode is narrowed by the process umask.
FileDescriptor createFile(const std::string& path) { return openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, 0666); }

void closeFile(FileDescriptor file) {
    if (file >= 0) {
        ::close(file);
    }
}

uint32_t readFile(FileDescriptor file, void* buffer, uint32_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return transferAll(count, [&](uint32_t done, uint32_t remaining) { return ::read(file, bytes + done, remaining); });
}

uint32_t writeFile(FileDescriptor file, const void* buffer, uint32_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    return transferAll(count,
                       [&](uint32_t done, uint32_t remaining) { return ::write(file, bytes + done, remaining); });
}

int64_t seekFile(FileDescriptor file, int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::kBegin ? SEEK_SET : (origin == SeekOrigin::kCurrent ? SEEK_CUR : SEEK_END);
    const off_t result = ::lseek(file, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t fileSize(FileDescriptor file) {
    struct stat info {};
    if (::fstat(file, &info) != 0 || info.st_size < 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool truncateFile(FileDescriptor file, uint64_t size) { return ::ftruncate(file, static_cast<off_t>(size)) == 0; }

bool syncFile(FileDescriptor file) { return ::fsync(file) == 0; }

FileKind fileKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return kindOfMode(info.st_mode);
    }
    // Failures other than absence, such as denied permission, give kUnknown rather than kMissing.
    if (errno != ENOENT) {
        return FileKind::kUnknown;
    }
    // Nothing where the path leads: nothing at all, or a link to nothing.
    return ::lstat(path.c_str(), &info) == 0 ? FileKind::kDanglingLink : FileKind::kMissing;
}

bool isRegularFile(const std::string& path) { return fileKind(path) == FileKind::kRegular; }

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool modificationTime(const std::string& path, int64_t& nanoseconds) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(info.st_mtim.tv_nsec);
    return true;
}

DirectoryResult makeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return DirectoryResult::kMade;
    }
    const int error = errno;
    // An existing directory counts as made; an existing file with that name does not.
    if (error == EEXIST && isDirectory(path)) {
        return DirectoryResult::kMade;
    }
    // ENOENT means a parent directory on the path does not exist.
    return error == ENOENT ? DirectoryResult::kParentMissing : DirectoryResult::kFailed;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool renameFileNoReplace(const std::string& from, const std::string& to) {
    // One step that moves anything, a directory too, and never replaces what is at `to`.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // A file system (or a kernel) that cannot keep `to` safe in a rename says so with EINVAL
    // (or ENOSYS); there a second name that cannot exist twice is made, then the first goes.
    // That cannot move a directory.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

std::string lastFailureText() { return errno != 0 ? std::strerror(errno) : "no reason given"; }

void clearLastFailure() { errno = 0; }

std::vector<std::string> listFileNames(const std::string& directory) {
    return listNames(directory, [](const std::filesystem::directory_entry& entry) {
        std::error_code kind;
        // With an error code, an entry whose kind cannot be read is left out instead of throwing.
        return entry.is_regular_file(kind);
    });
}

std::vector<std::string> listNonDirectoryNames(const std::string& directory) {
    return listNames(directory, [](const std::filesystem::directory_entry& entry) {
        std::error_code kind;
        // An entry whose kind cannot be read is kept, because is_directory then returns false.
        return !entry.is_directory(kind);
    });
}

std::vector<std::string> listAllNames(const std::string& directory) {
    return listNames(directory, [](const std::filesystem::directory_entry&) { return true; });
}

std::string makeTemporaryDirectory(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return {};
    }
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern becomes the path of the directory it made.
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace Platform::Kernel
