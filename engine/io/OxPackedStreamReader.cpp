/*
 * Serves reads of one named entry at a time out of a stack of opened archives. openArchives loads
 * the archives and stores the options that selectEntry later uses to spell names. open claims a
 * per-reader session for the calling thread, waiting while another thread holds one, and then
 * selects the entry; close deselects it and ends the session. lock_ guards the archive list, the
 * current entry and the error text, while sessionLock_ and sessionEnded_ keep whole open-to-close
 * sessions to one thread at a time. Every read, seek and tell acts on current_ and fails while no
 * entry is open.
 */
#include "engine/io/OxPackedStreamReader.h"

#include <memory>

#include "engine/io/OxFileStreamIO.h"
#include "engine/io/OxPathUtility.h"
#include "platform/kernel/NativeThread.h"

namespace Orvex::FileArchiver {

using Thread::OxCriticalLock;

OxPackedStreamReader::~OxPackedStreamReader() = default;

// Opens each path in order and appends it to the list. The first failure stops the loop with
// lastError_ set and returns kArchiveOpenFailed, leaving archives opened before it in the list and
// loaded_ and options_ unchanged.
uint32_t OxPackedStreamReader::openArchives(const std::vector<std::u16string>& paths, const OxArchiveOptions& options) {
    OxCriticalLock guard(lock_);
    lastError_.clear();
    for (const std::u16string& path : paths) {
        const std::u16string absolute = IO::makeAbsolutePath(path);
        // makeAbsolutePath returns empty for paths under four characters, so a three-character
        // name such as "x.p" is refused here.
        if (absolute.empty()) {
            lastError_ = IO::toSystemSpelling(path) + u": the path is too short to name an archive";
            return kArchiveOpenFailed;
        }
        auto archive = std::make_shared<OxArchiveData>(std::make_shared<IO::StreamIO::OxFileStreamIO>());
        archive->setOptions(options.keyByte, options.lowerCaseNames != 0);
        if (!archive->open(absolute)) {
            lastError_ = archive->getLastError();
            return kArchiveOpenFailed;
        }
        archives_.push_back(std::move(archive));
    }
    // Options are stored only after every path has opened, and selectEntry reads lowerCaseNames
    // from them.
    loaded_ = 1;
    options_ = options;
    return 0;
}

std::u16string OxPackedStreamReader::getLastError() const {
    OxCriticalLock guard(lock_);
    return lastError_;
}

// Runs with lock_ held by open. Looks the name up with '/' turned into '\' and, when the options
// ask, lower-cased. The scan runs from the last archive opened back to the first, so an entry in a
// later archive hides one of the same name in an earlier one.
bool OxPackedStreamReader::selectEntry(const std::u16string& name) {
    std::u16string key = IO::normalizeSeparators(name);
    if (options_.lowerCaseNames != 0) {
        lowerCaseName(key);
    }
    for (std::size_t i = archives_.size(); i-- > 0;) {
        const std::shared_ptr<OxArchiveData> archive = archives_.at(i);
        if (archive->select(key)) {
            current_ = archive.get();
            fileName_ = name;
            open_.store(true, std::memory_order_release);
            return true;
        }
    }
    return false;
}

// A session belongs to one thread from open until close, or until a failed open ends it. Another
// thread calling open waits on sessionEnded_ until the session ends. The owning thread calling
// again gets false at once, because waiting for itself would never end.
bool OxPackedStreamReader::open(const std::u16string& name) {
    const uint32_t caller = Platform::Kernel::currentThreadId();
    {
        std::unique_lock session(sessionLock_);
        if (sessionActive_ && sessionOwner_ == caller) {
            return false;  // this thread's own entry is still open
        }
        sessionEnded_.wait(session, [this] { return !sessionActive_; });
        sessionActive_ = true;
        sessionOwner_ = caller;
    }
    bool opened = false;
    {
        OxCriticalLock guard(lock_);
        opened = current_ == nullptr && selectEntry(name);
    }
    // A failed selection releases the session at once, so a waiting thread can go on.
    if (!opened) {
        endSession();
    }
    return opened;
}

// Does nothing when no entry is open, and then leaves any session as it is.
void OxPackedStreamReader::close() {
    {
        OxCriticalLock guard(lock_);
        if (current_ == nullptr) {
            return;
        }
        current_->deselect();
        current_ = nullptr;
        open_.store(false, std::memory_order_release);
    }
    endSession();
}

// Wakes one waiting opener; the others sleep until a later session ends.
void OxPackedStreamReader::endSession() {
    {
        std::lock_guard session(sessionLock_);
        sessionActive_ = false;
        sessionOwner_ = 0;
    }
    sessionEnded_.notify_one();
}

std::u16string OxPackedStreamReader::getFileName() const {
    OxCriticalLock guard(lock_);
    return fileName_;
}

uint32_t OxPackedStreamReader::getSize() {
    OxCriticalLock guard(lock_);
    return current_ != nullptr ? current_->current()->record.size : 0;
}

// A count of 0 asks for the whole entry: for a 1000-byte entry the vector is sized to 1000 and
// filled in as many readEntry calls as it takes. Returns true only when all count bytes arrived;
// *outCount gets the bytes kept either way.
bool OxPackedStreamReader::readToVector(IO::StreamIO::ByteVector& out, uint32_t count, uint32_t* outCount) {
    OxCriticalLock guard(lock_);
    if (outCount != nullptr) {
        *outCount = 0;
    }
    if (current_ == nullptr) {
        return false;
    }
    if (count == 0) {
        count = current_->current()->record.size;
    }
    out.resize(count);
    uint32_t total = 0;
    // Each pass asks only for what is still missing; a failed readEntry ends the loop with what
    // has arrived.
    while (total < count) {
        uint32_t got = 0;
        if (!current_->readEntry(out.data() + total, count - total, &got)) {
            break;
        }
        total += got;
    }
    // A short read hands back only what arrived, never a zero-filled tail.
    out.resize(total);
    if (outCount != nullptr) {
        *outCount = total;
    }
    return total == count;
}

bool OxPackedStreamReader::read(void* buffer, uint32_t count, uint32_t* outCount) {
    OxCriticalLock guard(lock_);
    if (current_ == nullptr) {
        if (outCount != nullptr) {
            *outCount = 0;
        }
        return false;
    }
    return current_->readEntry(buffer, count, outCount);
}

bool OxPackedStreamReader::seek(uint32_t position) {
    OxCriticalLock guard(lock_);
    return current_ != nullptr && current_->seekEntry(position);
}

bool OxPackedStreamReader::tell(uint32_t& position) {
    OxCriticalLock guard(lock_);
    return current_ != nullptr && current_->tellEntry(position);
}

// Moves relative to the current position, within 0 to the record size inclusive. The sum is done
// in 64 bits so it cannot wrap: at position 10, a delta of -20 gives -10 and is refused with the
// position unchanged.
bool OxPackedStreamReader::skip(int32_t delta) {
    OxCriticalLock guard(lock_);
    uint32_t position = 0;
    if (current_ == nullptr || !current_->tellEntry(position)) {
        return false;
    }
    const int64_t target = int64_t{position} + delta;
    if (target < 0 || target > int64_t{current_->current()->record.size}) {
        return false;
    }
    return current_->seekEntry(static_cast<uint32_t>(target));
}

bool OxPackedStreamReader::rewind() {
    OxCriticalLock guard(lock_);
    return current_ != nullptr && current_->seekEntry(0);
}

// Puts the position just past the last byte, at the record size.
bool OxPackedStreamReader::seekToEnd() {
    OxCriticalLock guard(lock_);
    return current_ != nullptr && current_->seekEntry(current_->current()->record.size);
}

}  // namespace Orvex::FileArchiver
