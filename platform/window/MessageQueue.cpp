/*
 * Turns SDL events into the engine's window messages and runs the message loop on the window
 * thread. Each round of getMessage or peekMessage first runs queued tasks, queues closes after a
 * display failure, and hands out one queued message; only when the queue is empty does it take one
 * SDL event. That event goes to every event tap and is then translated into messages queued in the
 * registry. Other threads post through postMessage and its siblings, which queue under the
 * registry's lock and then wake the owner; wake-up events carrying kWakePresent make
 * presentPending draw a window's waiting frame.
 */
#include "platform/window/MessageQueue.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/kernel/NeverDestroyed.h"
#include "platform/window/DisplayErrors.h"
#include "platform/window/VirtualKeyCodes.h"
#include "platform/window/WindowRegistry.h"

namespace Platform::Window {

using detail::NativeWindow;
using detail::registry;

namespace {

// The taps have their own lock, apart from the registry's, so a tap runs while the registry's lock
// is free.
std::mutex& tapLock() {
    static Kernel::NeverDestroyed<std::mutex> lock;
    return lock.get();
}

// The pointers are not owned: a tap must be removed before it is destroyed.
std::vector<EventTap*>& taps() {
    static std::vector<EventTap*> list;
    return list;
}

// The caller must hold registry().lock.
void enqueueLocked(const Message& message) { registry().messages.push_back(message); }

void enqueue(const Message& message) {
    std::lock_guard guard(registry().lock);
    enqueueLocked(message);
}

bool popMessage(Message& message) {
    std::lock_guard guard(registry().lock);
    if (registry().messages.empty()) {
        return false;
    }
    message = registry().messages.front();
    registry().messages.pop_front();
    return true;
}

// Tasks are swapped out under the lock and run after it is released, so a task may take the lock
// or queue more tasks; those wait for the next round.
void runTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard guard(registry().lock);
        tasks.swap(registry().tasks);
    }
    for (auto& task : tasks) {
        task();
    }
}

// Every SDL event reaches every tap before it is translated, wake-up events included.
void notifyTaps(const SDL_Event& event) {
    std::lock_guard guard(tapLock());
    for (EventTap* tap : taps()) {
        tap->onSdlEvent(event);
    }
}

// Key events without a known window go to the window that has the focus, else to the first.
NativeWindow* keyTargetLocked(uint32_t sdlId) {
    if (NativeWindow* window = detail::findBySdlIdLocked(sdlId)) {
        return window;
    }
    NativeWindow* first = nullptr;
    // With no window in the foreground, the first one in the registry's order takes the key; with
    // no windows at all the key goes nowhere.
    for (auto& [handle, window] : registry().windows) {
        if (window->foreground) {
            return window.get();
        }
        if (first == nullptr) {
            first = window.get();
        }
    }
    return first;
}

void translateWindowEvent(const SDL_WindowEvent& event) {
    std::lock_guard guard(registry().lock);
    NativeWindow* window = detail::findBySdlIdLocked(event.windowID);
    // Events for windows the registry does not know are dropped.
    if (window == nullptr) {
        return;
    }
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            enqueueLocked({window->handle, kWmClose, 0, 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            enqueueLocked({window->handle, kWmSize, kSizeMinimized, 0});
            break;
        case SDL_WINDOWEVENT_RESTORED:
            enqueueLocked({window->handle, kWmSize, kSizeRestored, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // keyTargetLocked reads this flag to route keys that name no window.
            window->foreground = true;
            enqueueLocked({window->handle, kWmActivateApp, 1, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window->foreground = false;
            enqueueLocked({window->handle, kWmActivateApp, 0, 0});
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Moves and size changes queue no message; they only refresh the window's stored
            // geometry.
            detail::refreshGeometryLocked(*window);
            break;
        default:
            break;
    }
}

// The key message of a press, repeat or release, queued for the window that has the keyboard;
// false when the key has no virtual key or no window takes it.
bool enqueueKeyMessage(uint32_t sdlWindowId, SDL_Scancode scancode, bool down, bool repeat) {
    const uint32_t virtualKey = virtualKeyFromScancode(scancode);
    if (virtualKey == 0) {
        return false;
    }
    // lParam as the engine knows it: repeat count 1, scancode in bits 16-23, bit 30 when the key
    // was already down, bits 30 and 31 on release.
    LParam lParam = 1 | (LParam(scancode & 0xFF) << 16);
    uint32_t message = kWmKeyDown;
    if (!down) {
        message = kWmKeyUp;
        // Example: releasing scancode 30 gives 1 | 30 << 16 = 0x001E0001, plus bits 30 and 31, so
        // lParam = 0xC01E0001.
        lParam |= kKeyPreviouslyDown | (LParam(1) << 31);
    } else if (repeat) {
        lParam |= kKeyPreviouslyDown;
    }
    // The lock is taken only for the lookup and the queueing, after lParam is built.
    std::lock_guard guard(registry().lock);
    NativeWindow* window = keyTargetLocked(sdlWindowId);
    if (window == nullptr) {
        return false;
    }
    enqueueLocked({window->handle, message, virtualKey, lParam});
    return true;
}

void translateKeyEvent(const SDL_KeyboardEvent& event) {
    enqueueKeyMessage(event.windowID, event.keysym.scancode, event.type == SDL_KEYDOWN, event.repeat != 0);
}

// SDL's quit becomes a close of the first window in the registry's order alone; with no windows
// nothing is queued.
void translateQuit() {
    std::lock_guard guard(registry().lock);
    if (!registry().windows.empty()) {
        enqueueLocked({registry().windows.begin()->first, kWmClose, 0, 0});
    }
}

void noteCursor(const SDL_MouseMotionEvent& event) {
    std::lock_guard guard(registry().lock);
    if (NativeWindow* window = detail::findBySdlIdLocked(event.windowID)) {
        registry().cursorKnown = true;
        // The cursor is stored in screen coordinates: a client area at (100, 50) and a motion at
        // (10, 20) give (110, 70). Motion over an unknown window changes nothing.
        registry().cursorScreenX = window->clientScreenX + event.x;
        registry().cursorScreenY = window->clientScreenY + event.y;
    }
}

// After the display failed under the program, every window is closed the way its close box
// closes it, so that the program shuts down in order.
void closeWindowsAfterDisplayFailure() {
    // Nothing is queued unless takeDisplayFailure reports a failure.
    if (!takeDisplayFailure()) {
        return;
    }
    std::lock_guard guard(registry().lock);
    for (auto& [handle, window] : registry().windows) {
        enqueueLocked({handle, kWmClose, 0, 0});
    }
}

// The next SDL event. Headless, SDL would poll for it every millisecond, a thread's worth of
// wake-ups for nothing: the owner sleeps until a wake-up instead, and looks at SDL's queue at
// least every kHeadlessPumpMs for what SDL queues by itself (a quit on SIGTERM).
constexpr auto kHeadlessPumpMs = std::chrono::milliseconds(10);

bool waitEvent(SDL_Event& event) {
    if (!registry().headless.load()) {
        // With a display, SDL_WaitEvent blocks; its failure makes getMessage return -1.
        return SDL_WaitEvent(&event) != 0;
    }
    for (;;) {
        if (SDL_PollEvent(&event) != 0) {
            return true;
        }
        std::unique_lock guard(registry().wakeLock);
        registry().wakeSignal.wait_for(guard, kHeadlessPumpMs, [] { return registry().wakePending; });
        // The flag is cleared so that the next wait blocks again until a new wake-up or the next
        // 10 ms.
        registry().wakePending = false;
    }
}

void handleEvent(const SDL_Event& event) {
    notifyTaps(event);
    // A wake type of 0 means none is registered, so no event is taken for a wake-up.
    const uint32_t wakeType = registry().wakeType.load();
    if (wakeType != 0 && event.type == wakeType) {
        if (event.user.code == detail::kWakePresent) {
            // The window's handle travels in data1 as a pointer-sized integer.
            detail::presentPending(static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(event.user.data1)));
        }
        return;  // message wake-ups only end the wait
    }
    switch (event.type) {
        case SDL_MOUSEMOTION:
            noteCursor(event.motion);
            break;
        case SDL_QUIT:
            translateQuit();
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKeyEvent(event.key);
            break;
        default:
            break;
    }
}

}  // namespace

namespace detail {

void notifyTapsStopping() {
    std::lock_guard guard(tapLock());
    for (EventTap* tap : taps()) {
        tap->onSdlStopping();
    }
}

void presentPending(WindowHandle handle) {
    std::lock_guard guard(registry().lock);
    NativeWindow* window = findLocked(handle);
    PendingFrame pending;
    // take fails when no frame is waiting; then nothing is drawn.
    if (window == nullptr || !window->present->take(pending)) {
        return;
    }
    const FrameBuffer& frame = pending.frame;
    if (registry().headless.load()) {
        // Nobody can see the dummy driver's window: uploading and drawing the frame there would
        // only burn the time of a copy and a blit.
        window->present->notePresented();
        return;
    }
    if (window->renderer == nullptr) {
        // The hint is set before the renderer is made, which happens on the first frame; if that
        // fails the frame is dropped without notePresented.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        window->renderer.reset(SDL_CreateRenderer(window->sdl.get(), -1, 0));
        if (window->renderer == nullptr) {
            return;
        }
    }
    SDL_Renderer* renderer = window->renderer.get();
    // The texture is made again whenever the frame's size changes; the old one is freed first, and
    // a zero-sized frame gets a 1x1 texture since SDL needs a positive size.
    if (window->texture == nullptr || window->textureWidth != int32_t(frame.width) ||
        window->textureHeight != int32_t(frame.height)) {
        window->texture.reset();
        window->texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                std::max(1u, frame.width), std::max(1u, frame.height)));
        window->textureWidth = int32_t(frame.width);
        window->textureHeight = int32_t(frame.height);
        if (window->texture == nullptr) {
            return;
        }
    }
    if (frame.width > 0 && frame.height > 0) {
        // The pitch is the frame's width times 4 bytes per ARGB pixel.
        SDL_UpdateTexture(window->texture.get(), nullptr, frame.pixels.data(), int(frame.width * sizeof(uint32_t)));
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    auto toSdl = [](const Rect& rect) { return SDL_Rect{rect.left, rect.top, rect.width(), rect.height()}; };
    Rect destination = pending.destination.value_or(Rect{0, 0, outputWidth, outputHeight});
    if (!pending.destination && window->fullScreen) {
        // Full screen keeps the frame's shape: scaled to fit and centred with black bars.
        const Rect source = pending.source.value_or(Rect{0, 0, int32_t(frame.width), int32_t(frame.height)});
        destination = letterboxRect(source.width(), source.height(), outputWidth, outputHeight);
    }
    const SDL_Rect sdlDestination = toSdl(destination);
    // With no source rectangle, SDL_RenderCopy is given null and copies the whole texture.
    const SDL_Rect sdlSource = pending.source ? toSdl(*pending.source) : SDL_Rect{};
    // The output is cleared to black first, so the bars around a letterboxed frame are black.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, window->texture.get(), pending.source ? &sdlSource : nullptr, &sdlDestination);
    SDL_RenderPresent(renderer);
    window->present->notePresented();
}

}  // namespace detail

bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    {
        std::lock_guard guard(registry().lock);
        // Window 0 is accepted, for messages to no window; any other handle must be registered.
        if (window != 0 && detail::findLocked(window) == nullptr) {
            return false;
        }
        enqueueLocked({window, message, wParam, lParam});
    }
    // The owner is woken after the lock is released, so the woken loop finds the message already
    // queued.
    detail::wakeOwner(detail::kWakeMessages, window);
    return true;
}

// A key posted here is never marked as a repeat, and it goes to the window that has the keyboard.
bool postKeyMessage(int32_t scancode, bool down) {
    if (!enqueueKeyMessage(0, static_cast<SDL_Scancode>(scancode), down, false)) {
        return false;
    }
    detail::wakeOwner(detail::kWakeMessages, 0);
    return true;
}

void postQuitMessage(int32_t exitCode) {
    // The quit message names no window, so dispatchMessage passes it by; getMessage returns 0 for
    // it.
    enqueue({0, kWmQuit, static_cast<WParam>(exitCode), 0});
    detail::wakeOwner(detail::kWakeMessages, 0);
}

// Returns -1 off the window thread or when the wait for events fails, 0 for a quit message and 1
// for any other message.
int32_t getMessage(Message& message) {
    if (!isWindowThread()) {
        return -1;
    }
    for (;;) {
        runTasks();
        closeWindowsAfterDisplayFailure();
        if (popMessage(message)) {
            return message.message == kWmQuit ? 0 : 1;
        }
        SDL_Event event;
        if (!waitEvent(event)) {
            return -1;
        }
        // An event may queue no message, so the loop goes round until one is there.
        handleEvent(event);
    }
}

// Never blocks: it takes SDL's waiting events one by one until one of them yields a message, and
// returns false when none is left.
bool peekMessage(Message& message) {
    if (!isWindowThread()) {
        return false;
    }
    for (;;) {
        runTasks();
        closeWindowsAfterDisplayFailure();
        if (popMessage(message)) {
            return true;
        }
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0) {
            return false;
        }
        handleEvent(event);
    }
}

bool translateAccelerator(WindowHandle, uintptr_t, const Message&) { return false; }

void translateMessage(const Message&) {}

LResult dispatchMessage(const Message& message) {
    // Messages for no window (quit, thread messages) give 0 without calling any procedure.
    if (message.window == 0) {
        return 0;
    }
    const WindowProcedure procedure = getWindowProcedure(message.window);
    return callWindowProcedure(procedure, message.window, message.message, message.wParam, message.lParam);
}

void addEventTap(EventTap* tap) {
    std::lock_guard guard(tapLock());
    // Null and a tap already in the list are ignored, so each tap is called once per event.
    if (tap != nullptr && std::find(taps().begin(), taps().end(), tap) == taps().end()) {
        taps().push_back(tap);
    }
}

// Taps are called under this same lock, so a tap must not remove itself or another tap from inside
// its callback.
void removeEventTap(EventTap* tap) {
    std::lock_guard guard(tapLock());
    std::erase(taps(), tap);
}

}  // namespace Platform::Window
