#pragma once
// Writing a file whole or not at all.
#include <functional>
#include <string>
#include <vector>

#include "engine/io/OxFileStreamIO.h"
#include "engine/io/OxPathUtility.h"

namespace Orvex::IO {

// `write` fills a new file beside `path` (its name with ".new" appended), which is pushed to the
// disk and renamed over `path`, so that a crash leaves the old file or the new one, never a part.
// When `write`, the sync or the rename fails, the new file is removed, `path` is left as it was,
// the result is false and `error` names the file that failed, the step and the system's reason
// ("c000.bin.new cannot be created: Permission denied").
bool replaceFileAtomically(const std::u16string& path, const std::function<bool(StreamIO::OxFileStreamIO& file)>& write,
                           std::string& error);

// The new files that a replacement stopped between its write and its rename (the process was
// killed) left in `directory`: each as `directory` followed by its name, which ends in ".new";
// sorted. Whatever else that is not a directory bears such a name is listed too, so that a named
// pipe or a dangling link in a new file's place is found and cleared rather than left to fail
// every later write.
std::vector<std::u16string> findUnfinishedReplacements(const std::u16string& directory);
// Finishes such a replacement: the new file at `pending` is renamed over the file it was written
// to replace (its path without ".new"). False, with nothing changed, when the rename fails.
bool finishReplacement(const std::u16string& pending);

// Moves what stands at `path` (a damaged file, a directory, ...) out of the way of later writes:
// it gets the first free name of path + ".bad", path + ".bad1", ... path + ".bad99", which is
// returned; empty, with nothing moved, when none can be taken.
std::u16string setAside(const std::u16string& path);

// What clearNonFile found at a name and what it did there.
struct NonFileClearing {
    FileKind kind = FileKind::kMissing;  // what stood there
    bool cleared = false;                // the name is free now
    std::u16string keptAs;               // the name a directory was given; empty otherwise

    // Something that is no file stood there: the caller owes a line naming it.
    bool found() const { return kind != FileKind::kMissing && kind != FileKind::kFile; }
    // What a line says was done: "it is kept as NAME", "it cannot be set aside", "it is
    // removed" or "it cannot be removed".
    std::u16string describeOutcome() const;
};

// Frees a name the program writes of what stands there and is no file, which would fail every
// write of that name (a directory) or hold up whatever opened it as a file (a named pipe waits
// for a writer). A directory cannot be removed and may hold what someone wants back: it is set
// aside (setAside). Anything else (a named pipe, a device, a socket, a dangling link, what cannot
// be examined) is removed. A file, or nothing, is left as it is.
NonFileClearing clearNonFile(const std::u16string& path);

}  // namespace Orvex::IO
