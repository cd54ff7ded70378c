#pragma once
// Path helpers. Engine paths are wide and keep backslash separators; toNativePath is the one
// place where they become OS paths ('/' separators, UTF-8).
//
// An absolute engine path starts with a separator (a POSIX absolute path, "\usr\share\..."),
// with two separators, or has ':' as its second character; anything else is relative to the
// engine's base directory. File names are case-sensitive on this platform.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/OxStringConvert.h"

namespace Orvex::IO {

using Orvex::System::toMultiByteString;
using Orvex::System::toWideString;

// The engine's base directory (the working directory at start-up).
const std::u16string& getBaseDirectory();

// Empty for a path shorter than 4 characters.
std::u16string makeAbsolutePath(const std::u16string& path);
std::u16string getParentDirectory(const std::u16string& path);
std::u16string normalizeSeparators(const std::u16string& path);

// The OS form of an engine path as it stands (not made absolute); empty when the path holds
// text that cannot be converted.
std::string toNativePath(const std::u16string& path);
// The path as the OS spells it ('/' separators), still wide: how messages name a file.
std::u16string toSystemSpelling(const std::u16string& path);

// What stands at a path, told without opening it: the open of a named pipe waits for a writer,
// so a file to be read is looked at first, and what is not a file is refused with a line.
enum class FileKind {
    kMissing,
    kFile,
    kDirectory,
    kNamedPipe,
    kDevice,
    kSocket,
    kDanglingLink,  // a symbolic link to nothing
    kUnknown,       // it cannot be examined
};

// These make the path absolute first.
FileKind getFileKind(const std::u16string& path);
// How a line names what stands there: "it is a named pipe, not a file", "it is missing" ...
std::string describeFileKind(FileKind kind);
// Creates the file, or empties it; false, without waiting, when something other than a file
// stands there.
bool createEmptyFile(const std::u16string& path);
// A regular file (a link to one counts); never opens it.
bool fileExists(const std::u16string& path);
// When what stands at the path was last written, in nanoseconds of the system's clock; false when
// it cannot be examined.
bool getModificationTime(const std::u16string& path, int64_t& nanoseconds);
// True when nothing is there; else removes the name (a file, a named pipe, a link ...), never a
// directory.
bool deleteFileIfExists(const std::u16string& path);
// Gives what stands at `from` (a file, a directory, a named pipe, a link ...) a new name; false,
// with nothing changed, when anything of that name exists or the rename fails.
bool renameFileNoReplace(const std::u16string& from, const std::u16string& to);
// Creates the directory and any missing parents; true also when it exists already.
bool createDirectories(const std::u16string& path);
// The names of the files directly in the directory, sorted; empty when it cannot be read.
std::vector<std::u16string> listFileNames(const std::u16string& directory);
// The same with everything else that is not a directory: named pipes, devices, dangling links.
std::vector<std::u16string> listNonDirectoryNames(const std::u16string& directory);
// The names of everything directly in the directory, directories too, sorted.
std::vector<std::u16string> listAllNames(const std::u16string& directory);

}  // namespace Orvex::IO
