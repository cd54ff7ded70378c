/*
 * Keeps SDL2 windows behind integer handles in one process-wide registry, guarded by a single
 * mutex, together with the registered classes, queued messages and queued tasks. The first thread
 * that creates a window claims ownership with a compare-exchange on the registry's owner and
 * starts SDL video; releaseThreadWindows ends that ownership. Changes that need SDL go through
 * onOwner, which runs them at once on the owner thread or queues them through runOnWindowThread
 * and wakes the owner with an SDL user event. Reads are served from cached fields under the lock,
 * and refreshGeometryLocked renews the cached rectangles after each SDL change.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/NeverDestroyed.h"
#include "platform/kernel/SdlUse.h"
#include "platform/window/DisplayErrors.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowRegistry.h"

namespace Platform::Window {
namespace detail {

// Outlives every thread: a thread may still post or present while the process ends.
Registry& registry() {
    // A function-local static, so it is built on first use and its construction is thread-safe.
    static Kernel::NeverDestroyed<Registry> instance;
    return instance.get();
}

// The caller must hold registry().lock; the pointer stays valid only while the lock is held and
// the entry stays in the map.
NativeWindow* findLocked(WindowHandle window) {
    auto& windows = registry().windows;
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

// A linear scan that maps the id carried by an SDL event back to our window; the caller holds the
// lock, and the result is null when no window has that id.
NativeWindow* findBySdlIdLocked(uint32_t sdlId) {
    for (auto& [handle, window] : registry().windows) {
        if (window->sdlId == sdlId) {
            return window.get();
        }
    }
    return nullptr;
}

// Pushes a user event of the registered wake type so the owner's event wait returns; under the
// dummy driver it also sets wakePending and signals wakeSignal as a second wake path.
void wakeOwner(int32_t code, WindowHandle window) {
    const uint32_t type = registry().wakeType.load();
    if (type == 0) {
        return;  // SDL is down; the owner drains the queue when it starts pumping
    }
    SDL_Event event{};
    event.type = type;
    event.user.code = code;
    // The handle travels as a pointer-sized integer in data1, so the receiver casts it back rather
    // than dereferencing it.
    event.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    SDL_PushEvent(&event);
    if (registry().headless.load()) {
        {
            std::lock_guard guard(registry().wakeLock);
            registry().wakePending = true;
        }
        registry().wakeSignal.notify_one();
    }
}

// Runs on the owner thread with the lock held. Example: a position of (100,50), a size of 640x480
// and borders of top 30 and 1 elsewhere give windowRect {99,20,741,531}, while clientRect is
// always origin-based, here {0,0,640,480}.
void refreshGeometryLocked(NativeWindow& window) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowPosition(window.sdl.get(), &x, &y);
    SDL_GetWindowSize(window.sdl.get(), &width, &height);
    if (SDL_GetWindowBordersSize(window.sdl.get(), &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;  // the backend cannot tell: treat the frame as empty
    }
    window.clientScreenX = x;
    window.clientScreenY = y;
    window.clientRect = {0, 0, width, height};
    window.windowRect = {x - left, y - top, x + width + right, y + height + bottom};
}

void DestroySdlWindow::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }

void DestroySdlRenderer::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }

void DestroySdlTexture::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

// The texture goes before the renderer that made it, and the zeroed sizes record that no texture
// exists.
void destroyRendererLocked(NativeWindow& window) {
    window.texture.reset();
    window.renderer.reset();
    window.textureWidth = window.textureHeight = 0;
}

}  // namespace detail

using detail::NativeWindow;
using detail::registry;

namespace {

// isControlClass matches these names exactly and case-sensitively.
constexpr std::array<std::u16string_view, 7> kControlClasses = {u"STATIC", u"SCROLLBAR", u"MDICLIENT", u"LISTBOX",
                                                                u"EDIT",   u"COMBOBOX",  u"BUTTON"};

// Real controls are not provided; the procedure stands for one so that it can be forwarded to.
LResult controlProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return defWindowProcedure(window, message, wParam, lParam);
}

// SDL takes window titles as UTF-8, so every title passes through here before reaching SDL.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    if (!Kernel::wideToMultiByte(text, out)) {
        out.clear();  // a title with broken surrogates shows as empty rather than garbage
    }
    return out;
}

// The one line that says why no window came, with SDL's own words for it.
void reportNoWindow(std::string_view what, std::string_view reason) {
    std::u16string line;
    if (!Kernel::multiByteToWide("No window can be opened: " + std::string(what) + " (" + std::string(reason) + ").",
                                 line)) {
        line = u"No window can be opened: " + std::u16string(what.begin(), what.end()) + u".";
    }
    Kernel::errorOutput(line);
}

// Empty when video started, else SDL's words for why not.
std::string startSdlVideo() {
    // Before SDL's video starts: SDL keeps the handler it finds, chains to it and puts it back
    // when video stops, so it stays in force while the last requests of a dead window fail.
    installDisplayErrorHandlers();
    // Static, so the event type is registered once per process and reused on every later video
    // start; SDL returns (Uint32)-1 when no user event types are left.
    static const uint32_t wakeType = SDL_RegisterEvents(1);
    if (wakeType == static_cast<uint32_t>(-1)) {
        return "no event type is left for the window's wake-ups";
    }
    // held() is false when SDL refused to start; moving the use into the registry keeps video up
    // until stopSdlVideo resets it.
    Kernel::SdlUse video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!video.held()) {
        return video.error();
    }
    registry().video = std::move(video);
    // A machine without joystick support simply has no pads.
    registry().joystick = Kernel::SdlUse(SDL_INIT_JOYSTICK);
    const char* driver = SDL_GetCurrentVideoDriver();
    // Headless means exactly SDL's "dummy" driver; wakeOwner uses it to add the condition-variable
    // signal.
    registry().headless = driver != nullptr && std::string_view(driver) == "dummy";
    // Stored last, so wakeOwner sees a non-zero type only once video and the headless flag are in
    // place.
    registry().wakeType = wakeType;
    return {};
}

// The last of SDL's users to go (this or the sound output) shuts SDL down completely.
void stopSdlVideo() {
    // The wake type is cleared first, so wakeOwner stops pushing events before video goes; the
    // joystick use is dropped before the video use.
    registry().wakeType = 0;
    registry().headless = false;
    registry().joystick.reset();
    registry().video.reset();
}

// Runs `change` with the window at once on the owner thread, or later there from elsewhere.
template <typename Change>
bool onOwner(WindowHandle handle, Change change) {
    if (isWindowThread()) {
        std::lock_guard guard(registry().lock);
        NativeWindow* window = detail::findLocked(handle);
        if (window == nullptr) {
            return false;
        }
        change(*window);
        return true;
    }
    {
        std::lock_guard guard(registry().lock);
        if (detail::findLocked(handle) == nullptr) {
            return false;
        }
    }
    // This is false if ownership ended between the check and the queueing.
    return runOnWindowThread([handle, change] {
        std::lock_guard guard(registry().lock);
        if (NativeWindow* window = detail::findLocked(handle)) {
            change(*window);
        }
    });
}

template <typename Read>
bool readWindow(WindowHandle handle, Read read) {
    std::lock_guard guard(registry().lock);
    NativeWindow* window = detail::findLocked(handle);
    if (window == nullptr) {
        return false;
    }
    read(*window);
    return true;
}

}  // namespace

// A duplicate name leaves the existing registration untouched; the registering thread is recorded
// so releaseThreadWindows can drop its classes.
bool registerClass(const WindowClassInfo& info) {
    if (info.className.empty() || info.procedure == nullptr) {
        return false;
    }
    std::lock_guard guard(registry().lock);
    auto [it, inserted] = registry().classes.try_emplace(info.className);
    if (!inserted) {
        return false;
    }
    it->second.info = info;
    it->second.registeredBy = Kernel::currentThreadId();
    return true;
}

// Refuses while any window was created with this class name, which takes a linear scan over all
// windows.
bool unregisterClass(std::u16string_view className) {
    std::lock_guard guard(registry().lock);
    const auto it = registry().classes.find(className);
    if (it == registry().classes.end()) {
        return false;
    }
    for (const auto& [handle, window] : registry().windows) {
        if (window->className == className) {
            return false;  // still in use
        }
    }
    registry().classes.erase(it);
    return true;
}

bool isClassRegistered(std::u16string_view className) {
    std::lock_guard guard(registry().lock);
    return registry().classes.contains(className);
}

bool isControlClass(std::u16string_view className) {
    return std::find(kControlClasses.begin(), kControlClasses.end(), className) != kControlClasses.end();
}

WindowProcedure controlClassProcedure(std::u16string_view className) {
    return isControlClass(className) ? &controlProcedure : nullptr;
}

// Thread id 0 is treated throughout as "no owner".
bool isVideoRunning() { return registry().owner.load() != 0; }

bool isWindowThread() { return registry().owner.load() == Kernel::currentThreadId(); }

// Resolves a procedure, claims video ownership, starts SDL on the first claim, then creates a
// hidden SDL window and files it under a fresh handle; parent is ignored.
WindowHandle createWindow(std::u16string_view className, std::u16string_view title, uint32_t style, int32_t x,
                          int32_t y, int32_t width, int32_t height, WindowHandle /*parent*/) {
    auto& r = registry();
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard guard(r.lock);
        // A predefined control keeps its own procedure even when the name was also registered.
        procedure = controlClassProcedure(className);
        const auto it = r.classes.find(className);
        if (procedure == nullptr && it != r.classes.end()) {
            procedure = it->second.info.procedure;
        }
    }
    if (procedure == nullptr) {
        return 0;
    }
    Kernel::ThreadId expected = 0;
    const Kernel::ThreadId self = Kernel::currentThreadId();
    // After the call, expected holds the previous owner: 0 means this call just claimed ownership,
    // self means the thread already owned it, and anything else refuses.
    if (!r.owner.compare_exchange_strong(expected, self) && expected != self) {
        return 0;  // SDL video belongs to another thread
    }
    // Only the call that claimed ownership starts video; on failure ownership is released so a
    // later attempt can try again.
    if (expected == 0) {
        if (const std::string failure = startSdlVideo(); !failure.empty()) {
            reportNoWindow("SDL video does not start", failure);
            // The error text SDL keeps in storage of this thread goes too (SDL frees that only
            // for threads it started itself, or at its shutdown when nobody else uses it).
            SDL_TLSCleanup();
            r.owner = 0;
            return 0;
        }
    }
    const std::string utf8Title = toUtf8(title);
    const int sdlX = x == kUseDefault ? SDL_WINDOWPOS_UNDEFINED : x;
    const int sdlY = y == kUseDefault ? SDL_WINDOWPOS_UNDEFINED : y;
    // kUseDefault becomes 1, and zero or negative sizes are raised to 1; the window is sized later
    // through setWindowPos.
    const int sdlWidth = width == kUseDefault ? 1 : std::max(1, width);
    const int sdlHeight = height == kUseDefault ? 1 : std::max(1, height);
    // Always created hidden; showWindow, or setWindowPos with kPosShowWindow, makes it visible.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if ((style & kStyleThickFrame) != 0) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    std::unique_ptr<SDL_Window, detail::DestroySdlWindow> sdl(
        SDL_CreateWindow(utf8Title.c_str(), sdlX, sdlY, sdlWidth, sdlHeight, flags));
    if (sdl == nullptr) {
        reportNoWindow("SDL cannot make the window", SDL_GetError());
        // Video is stopped only when no other window exists, so a failed creation after earlier
        // successes keeps the thread's ownership.
        std::lock_guard guard(r.lock);
        if (r.windows.empty()) {
            stopSdlVideo();
            r.owner = 0;
        }
        return 0;
    }
    std::lock_guard guard(r.lock);
    auto window = std::make_unique<NativeWindow>();
    // Handles come from an increasing counter, so a destroyed window's handle is not handed out
    // again while the counter lasts.
    window->handle = r.nextHandle++;
    window->sdlId = SDL_GetWindowID(sdl.get());
    window->sdl = std::move(sdl);
    window->className = std::u16string(className);
    window->procedure = procedure;
    window->title = std::u16string(title);
    window->style = style;
    const WindowHandle handle = window->handle;
    // The present callback captures only the handle, not the window, so a present after the window
    // is gone just wakes the owner with a handle it no longer finds.
    window->present = std::make_shared<PresentTarget>([handle] { detail::wakeOwner(detail::kWakePresent, handle); });
    detail::refreshGeometryLocked(*window);
    r.windows.emplace(handle, std::move(window));
    return handle;
}

bool isWindow(WindowHandle window) {
    return readWindow(window, [](NativeWindow&) {});
}

uint32_t sdlWindowId(WindowHandle handle) {
    uint32_t id = 0;
    readWindow(handle, [&](NativeWindow& window) { id = window.sdlId; });
    return id;
}

// On a thread that does not own video, only the classes it registered are dropped. On the owner
// thread, taps are notified first, and everything is then cleared under one lock before video
// stops and ownership is released for another thread.
void releaseThreadWindows() {
    auto& r = registry();
    const Kernel::ThreadId self = Kernel::currentThreadId();
    if (!isWindowThread()) {
        std::lock_guard guard(r.lock);
        std::erase_if(r.classes, [self](const auto& entry) { return entry.second.registeredBy == self; });
        return;
    }
    detail::notifyTapsStopping();
    std::lock_guard guard(r.lock);
    r.windows.clear();  // each window's texture, renderer and SDL window, in that order
    std::erase_if(r.classes, [self](const auto& entry) { return entry.second.registeredBy == self; });
    r.messages.clear();
    r.tasks.clear();
    // A negative count means the cursor was hidden, so it is shown again before SDL goes.
    if (r.cursorCount < 0) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    r.cursorCount = 0;
    stopSdlVideo();
    r.owner = 0;
}

// The cached title changes at once, so getWindowText sees it even while the SDL update is still
// queued; the lambda keeps its own copy because text may not outlive the call.
bool setWindowText(WindowHandle handle, std::u16string_view text) {
    const std::u16string title(text);
    {
        std::lock_guard guard(registry().lock);
        NativeWindow* window = detail::findLocked(handle);
        if (window == nullptr) {
            return false;
        }
        window->title = title;
    }
    return onOwner(handle,
                   [title](NativeWindow& window) { SDL_SetWindowTitle(window.sdl.get(), toUtf8(title).c_str()); });
}

// Leaves room as for a terminator: title "Hello" with maxChars 4 yields "Hel" and returns 3, while
// maxChars 1 yields empty.
int32_t getWindowText(WindowHandle handle, std::u16string& text, size_t maxChars) {
    text.clear();
    if (maxChars == 0) {
        return 0;
    }
    readWindow(handle, [&](NativeWindow& window) { text = window.title.substr(0, maxChars - 1); });
    return static_cast<int32_t>(text.size());
}

bool getWindowRect(WindowHandle handle, Rect& rect) {
    return readWindow(handle, [&](NativeWindow& window) { rect = window.windowRect; });
}

bool getClientRect(WindowHandle handle, Rect& rect) {
    return readWindow(handle, [&](NativeWindow& window) { rect = window.clientRect; });
}

// The arguments are outer-window values, and the frame taken from the cached rects turns them into
// SDL's client values. Example: a frame of left 1, top 30, width 2 and height 31 turns 800x600 at
// (10,10) into size 798x569 at (11,40).
bool setWindowPos(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    return onOwner(handle, [=](NativeWindow& window) {
        const int32_t frameLeft = window.clientScreenX - window.windowRect.left;
        const int32_t frameTop = window.clientScreenY - window.windowRect.top;
        const int32_t frameWidth = window.windowRect.width() - window.clientRect.width();
        const int32_t frameHeight = window.windowRect.height() - window.clientRect.height();
        if ((flags & kPosNoSize) == 0) {
            SDL_SetWindowSize(window.sdl.get(), std::max(1, width - frameWidth), std::max(1, height - frameHeight));
        }
        if ((flags & kPosNoMove) == 0) {
            SDL_SetWindowPosition(window.sdl.get(), x + frameLeft, y + frameTop);
        }
        if ((flags & kPosShowWindow) != 0) {
            SDL_ShowWindow(window.sdl.get());
        }
        detail::refreshGeometryLocked(window);
    });
}

uint32_t getWindowStyle(WindowHandle handle) {
    uint32_t style = 0;
    readWindow(handle, [&](NativeWindow& window) { style = window.style; });
    return style;
}

// Only the popup bit (no border) and the thick-frame bit (resizable) reach SDL; other bits are
// only cached.
bool setWindowStyle(WindowHandle handle, uint32_t style) {
    return onOwner(handle, [style](NativeWindow& window) {
        window.style = style;
        // Only the frame matters here: a popup has none.
        SDL_SetWindowBordered(window.sdl.get(), (style & kStylePopup) != 0 ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(window.sdl.get(), (style & kStyleThickFrame) != 0 ? SDL_TRUE : SDL_FALSE);
        detail::refreshGeometryLocked(window);
    });
}

// Any command other than hide or minimize shows the window.
bool showWindow(WindowHandle handle, int32_t command) {
    return onOwner(handle, [command](NativeWindow& window) {
        switch (command) {
            case kShowHide:
                SDL_HideWindow(window.sdl.get());
                break;
            case kShowMinimized:
                SDL_MinimizeWindow(window.sdl.get());
                break;
            default:
                SDL_ShowWindow(window.sdl.get());
                break;
        }
        detail::refreshGeometryLocked(window);
    });
}

// The foreground flag is exclusive across all windows. The activation message is posted only when
// the flag was off, so repeated calls post it once, while the raise is requested every time.
bool setForegroundWindow(WindowHandle handle) {
    bool activated = false;
    {
        std::lock_guard guard(registry().lock);
        NativeWindow* window = detail::findLocked(handle);
        if (window == nullptr) {
            return false;
        }
        activated = !window->foreground;
        for (auto& [other, entry] : registry().windows) {
            entry->foreground = false;
        }
        window->foreground = true;
    }
    onOwner(handle, [](NativeWindow& window) { SDL_RaiseWindow(window.sdl.get()); });
    if (activated) {
        postMessage(handle, kWmActivateApp, 1, 0);
    }
    return true;
}

bool isForeground(WindowHandle handle) {
    bool foreground = false;
    readWindow(handle, [&](NativeWindow& window) { foreground = window.foreground; });
    return foreground;
}

bool setFocus(WindowHandle handle) {
    return onOwner(handle, [](NativeWindow& window) { SDL_SetWindowInputFocus(window.sdl.get()); });
}

// The count changes under the lock and the queued SDL call applies the count of that moment; with
// no owner, only the counter moves. From 0, one hide gives -1 (hidden) and one show then gives 0
// (visible).
int32_t showCursor(bool show) {
    int32_t count = 0;
    {
        std::lock_guard guard(registry().lock);
        count = registry().cursorCount += show ? 1 : -1;
    }
    runOnWindowThread([count] { SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE); });
    return count;
}

// No SDL involved, so this runs directly on any thread; nothing happens when there is no such
// window.
void setUserData(WindowHandle handle, void* data) {
    readWindow(handle, [data](NativeWindow& window) { window.userData = data; });
}

void* getUserData(WindowHandle handle) {
    void* data = nullptr;
    readWindow(handle, [&](NativeWindow& window) { data = window.userData; });
    return data;
}

// The read and the swap happen under one lock, so two concurrent setters never both get back the
// same previous procedure.
WindowProcedure setWindowProcedure(WindowHandle handle, WindowProcedure procedure) {
    WindowProcedure previous = nullptr;
    readWindow(handle, [&](NativeWindow& window) {
        previous = window.procedure;
        window.procedure = procedure;
    });
    return previous;
}

WindowProcedure getWindowProcedure(WindowHandle handle) {
    WindowProcedure procedure = nullptr;
    readWindow(handle, [&](NativeWindow& window) { procedure = window.procedure; });
    return procedure;
}

// A null procedure yields 0 without any call.
LResult callWindowProcedure(WindowProcedure procedure, WindowHandle window, uint32_t message, WParam wParam,
                            LParam lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LResult defWindowProcedure(WindowHandle, uint32_t, WParam, LParam) { return 0; }

namespace {

// Only display 0 is asked, and only on the owner thread; elsewhere, or when SDL fails, the size is
// 0x0.
SDL_Rect displayBounds() {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_DisplayMode mode{};
    if (isWindowThread() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        bounds.w = mode.w;
        bounds.h = mode.h;
    }
    return bounds;
}

}  // namespace

int32_t screenWidth() { return displayBounds().w; }

int32_t screenHeight() { return displayBounds().h; }

// When hasWindowManager reports none, the window is moved and sized over its display, and a
// negative display index falls back to display 0. Otherwise SDL's desktop full screen is used, and
// the flag changes only when SDL accepts; turning full screen off always takes that second path.
bool setFullScreen(WindowHandle handle, bool fullScreen) {
    return onOwner(handle, [fullScreen](NativeWindow& window) {
        SDL_Window* sdl = window.sdl.get();
        SDL_Rect bounds{};
        if (fullScreen && !hasWindowManager(sdl) &&
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl)), &bounds) == 0) {
            // Nobody would honour the request: the window covers the display itself, and the
            // picture is scaled into whatever size it gets.
            SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
            SDL_SetWindowSize(sdl, bounds.w, bounds.h);
            SDL_RaiseWindow(sdl);
            window.fullScreen = true;
        } else if (SDL_SetWindowFullscreen(sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
            window.fullScreen = fullScreen;
        }
        detail::refreshGeometryLocked(window);
    });
}

bool isFullScreen(WindowHandle handle) {
    bool fullScreen = false;
    readWindow(handle, [&](NativeWindow& window) { fullScreen = window.fullScreen; });
    return fullScreen;
}

bool clipCursor(WindowHandle handle, const Rect* clientRect) {
    const bool clip = clientRect != nullptr;
    const SDL_Rect area = clip ? SDL_Rect{clientRect->left, clientRect->top, clientRect->width(), clientRect->height()}
                               : SDL_Rect{0, 0, 0, 0};
    // The rectangle is converted on the calling thread and captured by value, and the grab is
    // turned on or off together with it.
    return onOwner(handle, [clip, area](NativeWindow& window) {
        SDL_SetWindowMouseRect(window.sdl.get(), clip ? &area : nullptr);
        SDL_SetWindowGrab(window.sdl.get(), clip ? SDL_TRUE : SDL_FALSE);
    });
}

// Pure arithmetic on the cached client origin, with no SDL call, so any thread may use it.
bool clientToScreen(WindowHandle handle, int32_t& x, int32_t& y) {
    return readWindow(handle, [&](NativeWindow& window) {
        x += window.clientScreenX;
        y += window.clientScreenY;
    });
}

bool screenToClient(WindowHandle handle, int32_t& x, int32_t& y) {
    return readWindow(handle, [&](NativeWindow& window) {
        x -= window.clientScreenX;
        y -= window.clientScreenY;
    });
}

bool setCursorPos(WindowHandle handle, int32_t x, int32_t y) {
    return onOwner(handle, [x, y](NativeWindow& window) { SDL_WarpMouseInWindow(window.sdl.get(), x, y); });
}

// cursorKnown stays false until a position has been recorded, for instance by setCursorScreenPos.
bool getCursorScreenPos(int32_t& x, int32_t& y) {
    std::lock_guard guard(registry().lock);
    if (!registry().cursorKnown) {
        return false;
    }
    x = registry().cursorScreenX;
    y = registry().cursorScreenY;
    return true;
}

// Picks the first window whose client area holds the point, else the first in map order, whose
// local coordinates may then lie outside it. Example: client origin (100,50), size 640x480 and
// point (150,70) give local (50,20). The lock is released before setCursorPos, because onOwner
// takes it again.
bool setCursorScreenPos(int32_t x, int32_t y) {
    WindowHandle target = 0;
    int32_t clientX = 0;
    int32_t clientY = 0;
    {
        std::lock_guard guard(registry().lock);
        for (auto& [handle, window] : registry().windows) {
            const int32_t localX = x - window->clientScreenX;
            const int32_t localY = y - window->clientScreenY;
            const bool inside = localX >= 0 && localY >= 0 && localX < window->clientRect.width() &&
                                localY < window->clientRect.height();
            if (target == 0 || inside) {
                target = handle;
                clientX = localX;
                clientY = localY;
            }
            if (inside) {
                break;
            }
        }
        if (target == 0) {
            return false;
        }
        registry().cursorKnown = true;
        registry().cursorScreenX = x;
        registry().cursorScreenY = y;
    }
    return setCursorPos(target, clientX, clientY);
}

// With no owner the task is dropped and false is returned. On the owner thread the task runs at
// once without the lock; otherwise it is queued and the owner is woken with handle 0.
bool runOnWindowThread(std::function<void()> task) {
    auto& r = registry();
    if (r.owner.load() == 0) {
        return false;
    }
    if (isWindowThread()) {
        task();
        return true;
    }
    {
        std::lock_guard guard(r.lock);
        r.tasks.push_back(std::move(task));
    }
    detail::wakeOwner(detail::kWakeMessages, 0);
    return true;
}

// Hands out shared ownership, so a presenter can keep the target after the window is destroyed;
// empty when there is no such window.
std::shared_ptr<PresentTarget> presentTarget(WindowHandle handle) {
    std::shared_ptr<PresentTarget> target;
    readWindow(handle, [&](NativeWindow& window) { target = window.present; });
    return target;
}

}  // namespace Platform::Window
