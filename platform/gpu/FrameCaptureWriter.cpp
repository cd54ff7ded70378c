#include "platform/gpu/FrameCaptureWriter.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Platform::Gpu {

FrameCaptureWriter::FrameCaptureWriter(FrameCapture capture) : capture_(std::move(capture)) {}

FrameCaptureWriter::~FrameCaptureWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FrameCaptureWriter::offer(std::shared_ptr<const Frame> frame) {
    if (frame != nullptr && capture_.wants(frame->sequence)) {
        enqueue(Job{std::move(frame), false});
    }
}

void FrameCaptureWriter::offerLast(std::shared_ptr<const Frame> frame) {
    if (frame != nullptr && capture_.wantsLast()) {
        enqueue(Job{std::move(frame), true});
    }
}

void FrameCaptureWriter::enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

void FrameCaptureWriter::run() {
    // The writer takes what the drawing leaves of the processor: on a busy or a single core the
    // frames are written later, and no frame is drawn late for them.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, thread, 19) != 0) {
        std::fprintf(stderr, "The frame capture writer could not lower its priority: %s\n", std::strerror(errno));
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, and everything offered is written
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        // A failed write has said why on stderr; the frames after it are still written.
        if (job.last) {
            capture_.offerLast(*job.frame);
        } else {
            capture_.offer(*job.frame);
        }
        job.frame.reset();  // back to its pool before the lock is taken again
        lock.lock();
    }
}

}  // namespace Platform::Gpu
