/*
 * Converts engine paths (wide, with backslash separators) into absolute and native forms, and runs
 * file-system queries and changes on them through Platform::Kernel. The file-system functions pass
 * the path through makeAbsolutePath and then toNativePath, and treat an empty result from either
 * as failure: false, kMissing or an empty list. makeAbsolutePath resolves a relative path against
 * the engine's base directory by consuming leading "..\", ".\" and separators, with
 * getParentDirectory doing each climb. createDirectoriesAbsolute uses getParentDirectory to build
 * missing parents recursively.
 */
#include "engine/io/OxPathUtility.h"

#include <utility>

#include "engine/system/OxEngineState.h"
#include "platform/kernel/NativeFile.h"

namespace Orvex::IO {
namespace {

// Both separators count, because a path may still hold '/' before normalizeSeparators has run.
bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Needs at <= text.size(), since the subtraction is unsigned and would wrap otherwise;
// makeAbsolutePath keeps rest within the path.
bool startsWith(const std::u16string& text, std::size_t at, std::u16string_view prefix) {
    return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

namespace Kernel = Platform::Kernel;

// Maps the kernel's file kinds one to one. kUnknown, and any value outside the listed cases, falls
// through to FileKind::kUnknown.
FileKind fromKernel(Kernel::FileKind kind) {
    switch (kind) {
        case Kernel::FileKind::kMissing:
            return FileKind::kMissing;
        case Kernel::FileKind::kRegular:
            return FileKind::kFile;
        case Kernel::FileKind::kDirectory:
            return FileKind::kDirectory;
        case Kernel::FileKind::kNamedPipe:
            return FileKind::kNamedPipe;
        case Kernel::FileKind::kDevice:
            return FileKind::kDevice;
        case Kernel::FileKind::kSocket:
            return FileKind::kSocket;
        case Kernel::FileKind::kDanglingLink:
            return FileKind::kDanglingLink;
        case Kernel::FileKind::kUnknown:
            break;
    }
    return FileKind::kUnknown;
}

// A name that cannot be converted to wide text is left out of the result rather than failing the
// whole listing.
std::vector<std::u16string> widenNames(const std::vector<std::string>& names) {
    std::vector<std::u16string> wideNames;
    for (const std::string& name : names) {
        std::u16string wide;
        if (toWideString(name, wide)) {
            wideNames.push_back(std::move(wide));
        }
    }
    return wideNames;
}

// Expects an absolute engine path. When the parent is missing, it creates the parent chain
// recursively and then retries the directory once. For "\a\b\c" with only "\a" present: "\a\b\c"
// reports a missing parent, "\a\b" is made, and the retry makes "\a\b\c".
bool createDirectoriesAbsolute(const std::u16string& path) {
    const std::string native = toNativePath(path);
    if (native.empty()) {
        return false;
    }
    const Kernel::DirectoryResult made = Kernel::makeDirectory(native);
    // Only a missing parent is worth climbing for; permission or read-only errors are final.
    if (made != Kernel::DirectoryResult::kParentMissing) {
        return made == Kernel::DirectoryResult::kMade;
    }
    const std::u16string parent = getParentDirectory(path);
    // The climb ends at the root: its parent is itself (or nothing).
    if (parent.empty() || parent == path || !createDirectoriesAbsolute(parent)) {
        return false;
    }
    return Kernel::makeDirectory(native) == Kernel::DirectoryResult::kMade;
}

}  // namespace

const std::u16string& getBaseDirectory() { return System::engineState().baseDirectoryW; }

// Only '/' is rewritten; backslashes and every other character are kept as they are.
std::u16string normalizeSeparators(const std::u16string& path) {
    std::u16string result = path;
    for (char16_t& c : result) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    return result;
}

// Paths under four characters return empty, which callers take as failure. A path is absolute when
// it starts with a separator or has ':' as its second character. Otherwise leading "..\", ".\" and
// separators are consumed against the base directory. With base "\home\me", "..\data\x.pak" climbs
// "\home\me\" to "\home\" and yields "\home\data\x.pak".
std::u16string makeAbsolutePath(const std::u16string& path) {
    if (path.size() < 4) {
        return {};
    }
    const bool absolute = isSeparator(path[0]) || path[1] == u':';
    if (absolute) {
        return normalizeSeparators(path);
    }
    std::u16string base = getBaseDirectory() + u'\\';
    std::size_t rest = 0;
    for (;;) {
        if (startsWith(path, rest, u"..\\") || startsWith(path, rest, u"../")) {
            base = getParentDirectory(base);
            if (base.empty() || !isSeparator(base.back())) {
                base += u'\\';  // the root keeps its one separator
            }
            rest += 3;
        } else if (startsWith(path, rest, u".\\") || startsWith(path, rest, u"./")) {
            rest += 2;
        } else if (rest < path.size() && isSeparator(path[rest])) {
            // Stray separators between prefixes are skipped, so "..\\x" behaves like "..\x".
            rest += 1;
        } else {
            break;
        }
    }
    // Only leading prefixes are consumed; "a\..\b" is appended as it stands.
    return normalizeSeparators(base + path.substr(rest));
}

std::u16string getParentDirectory(const std::u16string& path) {
    int separators = 0;
    for (const char16_t c : path) {
        // Counting stops at two, because only none, one or more matters.
        if (isSeparator(c) && ++separators == 2) {
            break;
        }
    }
    if (separators >= 2) {
        // From the second-last character, so a trailing separator is passed over.
        for (std::size_t i = path.size() - 1; i-- > 1;) {
            if (isSeparator(path[i])) {
                // A separator at index 1, as in "\\x", would leave a single character, so empty is
                // returned.
                return i >= 2 ? path.substr(0, i) : std::u16string();
            }
        }
        return {};
    }
    if (path.size() >= 3 && path[1] == u':' && isSeparator(path[2])) {
        return path.substr(0, 3);
    }
    // A name directly below the POSIX root: its parent is the root.
    if (separators == 1 && isSeparator(path[0]) && path.size() > 1) {
        return u"\\";
    }
    return path;
}

std::u16string toSystemSpelling(const std::u16string& path) {
    std::u16string slashed = path;
    for (char16_t& c : slashed) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    return slashed;
}

std::string toNativePath(const std::u16string& path) {
    std::string native;
    if (!toMultiByteString(toSystemSpelling(path), native)) {
        return {};
    }
    return native;
}

// The kernel creates or empties the file; the descriptor is closed at once and nothing is written
// through it.
bool createEmptyFile(const std::u16string& path) {
    const std::string native = toNativePath(makeAbsolutePath(path));
    if (native.empty()) {
        return false;
    }
    const Kernel::FileDescriptor file = Kernel::createFile(native);
    if (file == Kernel::kNoFile) {
        return false;
    }
    Kernel::closeFile(file);
    return true;
}

FileKind getFileKind(const std::u16string& path) {
    const std::string native = toNativePath(makeAbsolutePath(path));
    // A path that cannot be converted reports kMissing, the same as an absent file.
    return native.empty() ? FileKind::kMissing : fromKernel(Kernel::fileKind(native));
}

std::string describeFileKind(FileKind kind) {
    switch (kind) {
        case FileKind::kMissing:
            return "it is missing";
        case FileKind::kFile:
            return "it is a file";
        case FileKind::kDirectory:
            return "it is a directory, not a file";
        case FileKind::kNamedPipe:
            return "it is a named pipe, not a file";
        case FileKind::kDevice:
            return "it is a device, not a file";
        case FileKind::kSocket:
            return "it is a socket, not a file";
        case FileKind::kDanglingLink:
            return "it is a symbolic link to nothing";
        case FileKind::kUnknown:
            break;
    }
    return "it cannot be examined";
}

bool fileExists(const std::u16string& path) { return getFileKind(path) == FileKind::kFile; }

bool getModificationTime(const std::u16string& path, int64_t& nanoseconds) {
    const std::string native = toNativePath(makeAbsolutePath(path));
    return !native.empty() && Kernel::modificationTime(native, nanoseconds);
}

// Only kMissing counts as success without a kernel call. kUnknown and the other kinds that are not
// directories all go on to removeFile.
bool deleteFileIfExists(const std::u16string& path) {
    const FileKind kind = getFileKind(path);
    if (kind == FileKind::kMissing) {
        return true;
    }
    return kind != FileKind::kDirectory && Kernel::removeFile(toNativePath(makeAbsolutePath(path)));
}

// Both paths must convert; an empty native form on either side fails without calling the kernel.
bool renameFileNoReplace(const std::u16string& from, const std::u16string& to) {
    const std::string nativeFrom = toNativePath(makeAbsolutePath(from));
    const std::string nativeTo = toNativePath(makeAbsolutePath(to));
    return !nativeFrom.empty() && !nativeTo.empty() && Kernel::renameFileNoReplace(nativeFrom, nativeTo);
}

// A path under four characters fails before any directory is touched.
bool createDirectories(const std::u16string& path) {
    const std::u16string absolute = makeAbsolutePath(path);
    return !absolute.empty() && createDirectoriesAbsolute(absolute);
}

// A path that is too short or cannot be converted gives an empty list, the same as an empty
// directory.
std::vector<std::u16string> listFileNames(const std::u16string& directory) {
    const std::string native = toNativePath(makeAbsolutePath(directory));
    return native.empty() ? std::vector<std::u16string>() : widenNames(Kernel::listFileNames(native));
}

// Resolved as in listFileNames; only the kernel listing differs.
std::vector<std::u16string> listNonDirectoryNames(const std::u16string& directory) {
    const std::string native = toNativePath(makeAbsolutePath(directory));
    return native.empty() ? std::vector<std::u16string>() : widenNames(Kernel::listNonDirectoryNames(native));
}

// Resolved as in listFileNames; only the kernel listing differs.
std::vector<std::u16string> listAllNames(const std::u16string& directory) {
    const std::string native = toNativePath(makeAbsolutePath(directory));
    return native.empty() ? std::vector<std::u16string>() : widenNames(Kernel::listAllNames(native));
}

}  // namespace Orvex::IO
