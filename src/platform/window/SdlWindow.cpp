/*
 * Opens an SDL window with an OpenGL context and translates SDL's events into the engine's
 * touches, keys and device notices. pumpEvents drains the queue through handleEvent, which
 * forwards input at once but only records size and focus changes in flags. After the last event
 * pumpEvents acts on those flags, so a burst of changes reaches the device as one. Mouse and
 * finger positions are converted to drawable pixels with y up before the input sees them.
 */
#include "platform/window/SdlWindow.h"

#include "platform/device/Device.h"
#include "platform/input/Input.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {

namespace {

SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

struct SpecialKey {
    SDL_Keycode sdl;
    KeyCode key;
};

// Keys whose SDL codes lie outside ASCII. SDL builds these codes from scancodes with a high bit
// set, so they cannot collide with the range below 128 that keyFromSdl handles first.
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_UP, KeyCode::UpArrow},       {SDLK_DOWN, KeyCode::DownArrow},     {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_RIGHT, KeyCode::RightArrow}, {SDLK_INSERT, KeyCode::Insert},      {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},          {SDLK_PAGEUP, KeyCode::PageUp},      {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},            {SDLK_F2, KeyCode::F2},              {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},            {SDLK_F5, KeyCode::F5},              {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},            {SDLK_F8, KeyCode::F8},              {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},          {SDLK_F11, KeyCode::F11},            {SDLK_F12, KeyCode::F12},
    {SDLK_F13, KeyCode::F13},          {SDLK_F14, KeyCode::F14},            {SDLK_F15, KeyCode::F15},
    {SDLK_KP_0, KeyCode::Keypad0},     {SDLK_KP_1, KeyCode::Keypad1},       {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3},     {SDLK_KP_4, KeyCode::Keypad4},       {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},     {SDLK_KP_7, KeyCode::Keypad7},       {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},     {SDLK_KP_PERIOD, KeyCode::KeypadPeriod}, {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus}, {SDLK_KP_ENTER, KeyCode::KeypadEnter}, {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock}, {SDLK_CAPSLOCK, KeyCode::CapsLock}, {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_RSHIFT, KeyCode::RightShift}, {SDLK_LSHIFT, KeyCode::LeftShift},  {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl}, {SDLK_RALT, KeyCode::RightAlt},     {SDLK_LALT, KeyCode::LeftAlt},
    {SDLK_MENU, KeyCode::Menu},        {SDLK_PAUSE, KeyCode::Pause},        {SDLK_CLEAR, KeyCode::Clear},
};

}  // namespace

// SDLK_a is 97 and goes to keyFromNumber; SDLK_UP is far above 127 and is found in the table. A
// code in neither range, such as 233 for an accented letter, gives no key.
std::optional<KeyCode> keyFromSdl(int sdlKeycode) {
    // Printable keys and the control keys below 128 carry their ASCII code in both numberings.
    if (sdlKeycode > 0 && sdlKeycode < 128) return keyFromNumber(sdlKeycode);
    for (const SpecialKey& k : kSpecialKeys)
        if (k.sdl == sdlKeycode) return k.key;
    return std::nullopt;
}

std::shared_ptr<SdlWindow> SdlWindow::openInModule(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
    // Attributes count only for windows and contexts created after they are set, so this block
    // must precede SDL_CreateWindow. The reset drops values left by earlier users of SDL in the
    // process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // The object exists before its window so that each later throw runs the destructor, which
    // frees whatever was made so far and balances the successful SDL_InitSubSystem.
    std::shared_ptr<SdlWindow> w(new SdlWindow());
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                  settings.height, flags);
    if (!w->window_) throw GlContextError(std::string("cannot open an OpenGL window: ") + SDL_GetError());
    w->context_ = SDL_GL_CreateContext(sdl(w->window_));
    if (!w->context_) throw GlContextError(std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
    // epoxy needs a current context, which SDL_GL_CreateContext has just provided. Its version is
    // ten times the major plus the minor: 3.3 gives 33 and passes, 3.2 gives 32 and throws.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0)
        throw GlContextError("the OpenGL context is version " + w->glVersion() + ", 3.3 core is needed");
    // The result is not checked: a driver that refuses the interval does not stop the window from
    // opening.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    return w;
}

// Also runs on a half-built window, hence the null checks. The context goes before the window it
// was made for, and the video subsystem last.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// glGetString returns null when no context is current, and a std::string must not be built from
// null.
std::string SdlWindow::glVersion() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version ? version : "unknown";
}

int SdlWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    return w;
}

int SdlWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    return h;
}

void SdlWindow::pumpEvents(Input& input, Device& device) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(&event, input, device);
    // Applied after the queue is empty, so dragging an edge through many sizes in one frame sets
    // only the final one.
    if (sizeChanged_) applySize(device);
    // One notice per change of the state the frame's events leave, however many events said it
    // (a window manager may report a focus loss, a minimise and a brief return in one go).
    if (focusAfterEvents_ != focused_) {
        // Both flags start true, so a new window's first focus gain sends no resume; a loss
        // followed by a gain within one frame sends nothing either.
        focused_ = focusAfterEvents_;
        device.notifyPause(!focused_);
    }
}

void SdlWindow::applySize(Device& device) {
    sizeChanged_ = false;
    const int w = drawableWidth(), h = drawableHeight();
    // With no drawable area the device keeps its last size, and no zero reaches code that divides
    // by it.
    if (w <= 0 || h <= 0) return;
    device.setScreenSize(w, h);
    // A square counts as landscape: 800 by 800 gives LandscapeLeft, 600 by 800 gives Portrait.
    device.setOrientation(w >= h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
}

void SdlWindow::handleEvent(const void* sdlEvent, Input& input, Device& device) {
    // Observers see events that the switch below ignores too, including window events of other
    // windows. They must not add observers from inside the call, since that could reallocate the
    // vector being walked.
    for (const auto& observer : observers_) observer(sdlEvent);
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    const float height = static_cast<float>(drawableHeight());
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(sdl(window_), &windowW, &windowH);
    // Mouse positions are in window units; touches are in drawable pixels with y up.
    const float toPixels = windowW > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(windowW) : 1.0f;
    // With a window of 800 by 600 units and a drawable of 1600 by 1200 pixels, toPixels is 2 and
    // the mouse at (100, 50) becomes (200, 1100).
    const auto mousePoint = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * toPixels, height - static_cast<float>(y) * toPixels};
    };
    const auto setFocus = [&](bool focused) { focusAfterEvents_ = focused; };
    switch (e.type) {
        case SDL_QUIT:
            device.quit(0);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(sdl(window_))) break;  // another window of the process
            switch (e.window.event) {
                // SDL can send both events for one resize; the flag merges them.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    sizeChanged_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    setFocus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    setFocus(true);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    device.quit(0);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats the key-down event while a key is held; dropping repeats keeps a hold to
            // one press.
            if (e.key.repeat) break;
            const auto key = keyFromSdl(e.key.keysym.sym);
            if (!key) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down)
                input.pressKey(*key);
            else
                input.releaseKey(*key);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. Without the SDL_TOUCH_MOUSEID test a
            // finger would arrive twice, here as touch 0 and again through the finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input.touchBegin(0, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Motion with no button held is hovering, which has no touch to move.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input.touchMove(0, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was never seen here must not end a touch that did not begin.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            // Moves first, so that the touch ends where the button was released, not at the last
            // reported motion.
            input.touchMove(0, mousePoint(e.button.x, e.button.y));
            input.touchEnd(0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window with y down: in a drawable 720 high, y
            // 0.25 becomes 540.
            const Vec2 p{e.tfinger.x * static_cast<float>(drawableWidth()), height - e.tfinger.y * height};
            const long long finger = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                fingers_[finger] = nextFinger_++;
                input.touchBegin(fingers_[finger], p);
                break;
            }
            // Looked up with find because operator[] would add an unknown finger as touch 0, the
            // mouse's id.
            const auto it = fingers_.find(finger);
            if (it == fingers_.end()) break;
            input.touchMove(it->second, p);
            if (e.type == SDL_FINGERUP) {
                input.touchEnd(it->second);
                fingers_.erase(it);
            }
            break;
        }
        default:
            break;
    }
}

// With vsync on, this call may block until the display refreshes.
void SdlWindow::swapBuffers() { SDL_GL_SwapWindow(sdl(window_)); }

}  // namespace engine
