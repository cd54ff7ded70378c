#pragma once
// Writes the captured frames on a thread of its own, so that presenting a frame that is to be
// captured costs the presenting thread no more than keeping a reference to it. The frames are
// written in the order they were offered; the writer's end waits until all of them are written.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gpu/FrameCapture.h"

namespace Platform::Gpu {

class FrameCaptureWriter {
public:
    explicit FrameCaptureWriter(FrameCapture capture);
    ~FrameCaptureWriter();
    FrameCaptureWriter(const FrameCaptureWriter&) = delete;
    FrameCaptureWriter& operator=(const FrameCaptureWriter&) = delete;

    const FrameCapture& capture() const { return capture_; }
    // Keeps the frame for writing when its number was asked for. The frame must not change any
    // more: it is read on the writer's thread while the caller goes on.
    void offer(std::shared_ptr<const Frame> frame);
    // Keeps the frame for writing as the last one when that was asked for.
    void offerLast(std::shared_ptr<const Frame> frame);

private:
    struct Job {
        std::shared_ptr<const Frame> frame;
        bool last = false;
    };
    void enqueue(Job job);
    void run();

    const FrameCapture capture_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // started with the first frame to write
};

}  // namespace Platform::Gpu
