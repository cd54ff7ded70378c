#include "engine/io/OxFileReplace.h"

#include <iterator>

#include "engine/io/OxPathUtility.h"
#include "platform/kernel/NativeFile.h"

namespace Orvex::IO {
namespace {

constexpr char16_t kPendingSuffix[] = u".new";
constexpr std::size_t kPendingSuffixLength = std::size(kPendingSuffix) - 1;

bool isPending(const std::u16string& name) {
    return name.size() > kPendingSuffixLength &&
           name.compare(name.size() - kPendingSuffixLength, kPendingSuffixLength, kPendingSuffix) == 0;
}

bool writeSynced(const std::u16string& path, const std::function<bool(StreamIO::OxFileStreamIO&)>& write) {
    if (!createEmptyFile(path)) {
        return false;
    }
    StreamIO::OxFileStreamIO file;
    return file.open(path) && write(file) && file.sync();
}

}  // namespace

bool replaceFileAtomically(const std::u16string& path,
                           const std::function<bool(StreamIO::OxFileStreamIO& file)>& write) {
    const std::u16string pending = path + kPendingSuffix;
    deleteFileIfExists(pending);
    const std::string nativePending = toNativePath(makeAbsolutePath(pending));
    const std::string nativeTarget = toNativePath(makeAbsolutePath(path));
    if (nativePending.empty() || nativeTarget.empty() || !writeSynced(pending, write) ||
        !Platform::Kernel::renameFile(nativePending, nativeTarget)) {
        deleteFileIfExists(pending);
        return false;
    }
    return true;
}

std::vector<std::u16string> findUnfinishedReplacements(const std::u16string& directory) {
    std::vector<std::u16string> found;
    for (const std::u16string& name : listFileNames(directory)) {
        if (isPending(name)) {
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
    const std::string nativeTarget =
        toNativePath(makeAbsolutePath(pending.substr(0, pending.size() - kPendingSuffixLength)));
    return !nativePending.empty() && !nativeTarget.empty() && Platform::Kernel::renameFile(nativePending, nativeTarget);
}

}  // namespace Orvex::IO
