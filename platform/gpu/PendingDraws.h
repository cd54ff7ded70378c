#pragma once
// What holds draws back from a surface: the device keeps runs of small draws and writes them
// later, so whoever reads or locks the surface's pixels first asks it to write what it holds.
namespace Platform::Gpu {

class PendingDraws {
public:
    // Writes every held draw; called from any thread.
    virtual void flushHeldDraws() = 0;

protected:
    ~PendingDraws() = default;
};

}  // namespace Platform::Gpu
