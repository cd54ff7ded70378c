/*
 * Carries out the replacement: a file named with ".new" is created, filled by the caller's
 * callback, synced and renamed over the target, or deleted on any failure. The recovery helpers
 * let a later run find such leftovers, then either finish the rename or move aside whatever blocks
 * a name. Error text comes from the platform's last failure text, which is cleared before each
 * group of steps and read before anything else can overwrite it.
 */
#include "engine/io/OxFileReplace.h"

#include <iterator>

#include "engine/io/OxPathUtility.h"
#include "engine/system/OxStringConvert.h"
#include "platform/kernel/NativeFile.h"

namespace Orvex::IO {
namespace {

constexpr char16_t kPendingSuffix[] = u".new";
// std::size counts the terminator, so the length is 4.
constexpr std::size_t kPendingSuffixLength = std::size(kPendingSuffix) - 1;

// The name must be strictly longer than the suffix, so a name that is only ".new" does not count.
bool isPending(const std::u16string& name) {
    return name.size() > kPendingSuffixLength &&
           name.compare(name.size() - kPendingSuffixLength, kPendingSuffixLength, kPendingSuffix) == 0;
}

// Empty when the file was written and pushed to the disk; else the step that failed and why.
std::string writeSynced(const std::u16string& path, const std::function<bool(StreamIO::OxFileStreamIO&)>& write) {
    const auto failed = [&path](const char* step) {
        const std::string reason = Platform::Kernel::lastFailureText();  // before anything else runs
        return System::narrow(toSystemSpelling(path)) + " cannot be " + step + ": " + reason;
    };
    // Clearing first keeps a stale failure from being reported for a step that failed without
    // setting one.
    Platform::Kernel::clearLastFailure();
    if (!createEmptyFile(path)) {
        return failed("created");
    }
    StreamIO::OxFileStreamIO file;
    if (!file.open(path)) {
        return failed("opened");
    }
    if (!write(file)) {
        return failed("written");
    }
    if (!file.sync()) {
        return failed("pushed to the disk");
    }
    return {};
}

}  // namespace

bool replaceFileAtomically(const std::u16string& path, const std::function<bool(StreamIO::OxFileStreamIO& file)>& write,
                           std::string& error) {
    const std::u16string pending = path + kPendingSuffix;
    deleteFileIfExists(pending);
    const std::string nativePending = toNativePath(makeAbsolutePath(pending));
    const std::string nativeTarget = toNativePath(makeAbsolutePath(path));
    // Both paths are spelled before writing, so a path the system cannot spell fails before any
    // file is created.
    if (nativePending.empty() || nativeTarget.empty()) {
        error = "the path cannot be spelled for the system";
        return false;
    }
    error = writeSynced(pending, write);
    if (error.empty()) {
        Platform::Kernel::clearLastFailure();
        if (Platform::Kernel::renameFile(nativePending, nativeTarget)) {
            return true;
        }
        const std::string reason = Platform::Kernel::lastFailureText();
        error = System::narrow(toSystemSpelling(pending)) + " cannot be renamed to " +
                System::narrow(toSystemSpelling(path)) + ": " + reason;
    }
    // This is reached after a failed write, sync or rename, so no new file is left behind.
    deleteFileIfExists(pending);
    return false;
}

std::vector<std::u16string> findUnfinishedReplacements(const std::u16string& directory) {
    std::vector<std::u16string> found;
    for (const std::u16string& name : listNonDirectoryNames(directory)) {
        if (isPending(name)) {
            // The directory and name are joined with no separator added, so the directory must end
            // in one.
            found.push_back(directory + name);
        }
    }
    return found;
}

bool finishReplacement(const std::u16string& pending) {
    if (!isPending(pending)) {
        return false;
    }
    const std::string nativePending = toNativePath(makeAbsolutePath(pending));
    // The target is the pending name without its last four code units, so "a.bin.new" becomes
    // "a.bin".
    const std::string nativeTarget =
        toNativePath(makeAbsolutePath(pending.substr(0, pending.size() - kPendingSuffixLength)));
    return !nativePending.empty() && !nativeTarget.empty() && Platform::Kernel::renameFile(nativePending, nativeTarget);
}

std::u16string setAside(const std::u16string& path) {
    constexpr int kNames = 100;
    // i = 0 gives ".bad", then ".bad1" through ".bad99". Each name is tried with
    // renameFileNoReplace, and the first that succeeds is returned.
    for (int i = 0; i < kNames; ++i) {
        const std::string number = i == 0 ? std::string() : std::to_string(i);
        const std::u16string name = path + u".bad" + std::u16string(number.begin(), number.end());
        if (renameFileNoReplace(path, name)) {
            return name;
        }
    }
    return {};
}

std::u16string NonFileClearing::describeOutcome() const {
    if (kind == FileKind::kDirectory) {
        return cleared ? u"it is kept as " + keptAs : u"it cannot be set aside";
    }
    return cleared ? u"it is removed" : u"it cannot be removed";
}

NonFileClearing clearNonFile(const std::u16string& path) {
    NonFileClearing clearing;
    clearing.kind = getFileKind(path);
    // When a file, or nothing, stands at the path, the result comes back with cleared false and
    // nothing is done.
    if (!clearing.found()) {
        return clearing;
    }
    if (clearing.kind == FileKind::kDirectory) {
        clearing.keptAs = setAside(path);
        clearing.cleared = !clearing.keptAs.empty();
    } else {
        clearing.cleared = deleteFileIfExists(path);
    }
    return clearing;
}

}  // namespace Orvex::IO
