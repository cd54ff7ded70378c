#pragma once
// Files and directories by native (UTF-8) path, and open files by descriptor: the calls the
// engine's file streams and path helpers are built on.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Kernel {

using FileDescriptor = int;
inline constexpr FileDescriptor kNoFile = -1;

enum class SeekOrigin { kBegin, kCurrent, kEnd };

// What stands at a path, as told without opening it: opening a named pipe waits for a writer.
enum class FileKind {
    kMissing,
    kRegular,
    kDirectory,
    kNamedPipe,
    kDevice,
    kSocket,
    kDanglingLink,  // a symbolic link to nothing
    kUnknown,       // it cannot be examined (a folder on the way that cannot be searched, a loop of links)
};

enum class DirectoryResult {
    kMade,           // made now, or there already
    kParentMissing,  // worth making the parent first
    kFailed,         // permission, read-only medium, a file in the way …
};

// Nothing opened here waits: a named pipe or a device in a file's place is refused (the open
// fails, as for a directory) instead of waiting for the other end.
//
// An existing regular file, read-write or, when it is write-protected, read-only; kNoFile for
// anything else or a failure.
FileDescriptor openExistingFile(const std::string& path);
// An existing regular file, read-only; kNoFile for anything else or a failure.
FileDescriptor openFileForReading(const std::string& path);
// Creates the file, or empties an existing one; write-only. kNoFile when something other than
// a regular file stands there.
FileDescriptor createFile(const std::string& path);
void closeFile(FileDescriptor file);

// Bytes moved, short only at the end of the file or on a failure; interrupted calls go on.
uint32_t readFile(FileDescriptor file, void* buffer, uint32_t count);
uint32_t writeFile(FileDescriptor file, const void* buffer, uint32_t count);
// The new position from the start, or -1.
int64_t seekFile(FileDescriptor file, int64_t offset, SeekOrigin origin);
// The size in bytes, or -1.
int64_t fileSize(FileDescriptor file);
bool truncateFile(FileDescriptor file, uint64_t size);
// Pushes the file's data to the disk.
bool syncFile(FileDescriptor file);

// Links are followed; a link that leads nowhere is told as such.
FileKind fileKind(const std::string& path);
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
// When what the path leads to was last written, in nanoseconds of the system's clock; false
// when it cannot be examined.
bool modificationTime(const std::string& path, int64_t& nanoseconds);
DirectoryResult makeDirectory(const std::string& path);
// Removes the name: a file, a named pipe, a link (not what it leads to); never a directory.
bool removeFile(const std::string& path);
// Renames, replacing `to` when it exists (in one step on the same file system).
bool renameFile(const std::string& from, const std::string& to);
// Renames only when nothing exists at `to`: false, with both names as they were, otherwise. A
// directory is moved too, except on a file system that cannot refuse to replace in a rename.
bool renameFileNoReplace(const std::string& from, const std::string& to);
// The system's words for why the last failed call of this thread failed ("Permission denied");
// "no reason given" when none was left since clearLastFailure.
std::string lastFailureText();
void clearLastFailure();
// The names of the regular files directly in `directory`, sorted; empty when it cannot be read.
std::vector<std::string> listFileNames(const std::string& directory);
// The names of everything directly in `directory` that is not a directory (files, named pipes,
// devices, links that lead nowhere), sorted; empty when it cannot be read.
std::vector<std::string> listNonDirectoryNames(const std::string& directory);
// The names of everything directly in `directory`, directories too, sorted; empty when it cannot
// be read.
std::vector<std::string> listAllNames(const std::string& directory);
// Makes a new directory, open to this user alone, in the system's folder for temporary files,
// named `prefix` and six random characters; its path, or empty when it cannot be made.
std::string makeTemporaryDirectory(const std::string& prefix);

}  // namespace Platform::Kernel
