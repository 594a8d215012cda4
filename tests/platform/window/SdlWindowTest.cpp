// The real window on a virtual display: what its events become for the game.
#include "platform/window/SdlWindow.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/WidgetPress.h"
#include "platform/window/DesktopKeyMap.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {
using namespace engine;
using ::testing::ElementsAre;

// Opens a real 640 by 360 window and checks what SDL events turn into: touches and keys in Input,
// size, pause and quit state in Device. Tests push events into SDL's queue or change the window
// itself, then call frame, which starts an input frame and pumps the queue into both objects.
// Pause notices are taken from the device, which empties its list, so a test can count exactly
// what its own events caused.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = SdlWindow::open({.width = 640, .height = 360});
        // The display's own events of a new window (shown, focus, pointer entering) come first.
        SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->nativeWindow()), 100, 60);
        // Twenty rounds of at least 10 ms give the display about 200 ms to deliver its startup
        // events.
        for (int i = 0; i < 20; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // What the startup events left behind is thrown away, or a test would count it as its own.
        device.takePauseNotices();
        input = Input();
    }
    // The handler is global and one test's handler refers to its own local list, so it must not
    // outlive that test.
    void TearDown() override { setWidgetPressHandler({}); }

    void push(const SDL_Event& e) {
        // SDL_PushEvent wants a pointer that is not const, hence the copy. It returns 1 when the
        // event is queued, 0 when a filter drops it and a negative number on error.
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // Window events carry the id of their window, as SDL's own do, so this one is addressed to
        // the window under test.
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->nativeWindow()));
        push(e);
    }
    void frame() {
        // beginFrame must come first: it ages the touches of the last frame, and would age the new
        // ones too if it ran after the pump.
        input.beginFrame();
        window->pumpEvents(input, device);
    }

    std::shared_ptr<SdlWindow> window;
    Input input;
    Device device;
};

TEST_F(WindowTest, OpensWithAnOpenGl33CoreContextAndTheAskedSize) {
    EXPECT_FALSE(window->isHeadless());
    EXPECT_NE(window->glContext(), nullptr);
    EXPECT_EQ(window->drawableWidth(), 640);
    EXPECT_EQ(window->drawableHeight(), 360);
    // The version string of an OpenGL ES context contains "ES", so its absence shows a desktop
    // context.
    EXPECT_THAT(window->glVersion(), ::testing::Not(::testing::HasSubstr("ES")));
}

TEST_F(WindowTest, AResizeReachesTheDeviceScreenSizeAndOrientation) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window->nativeWindow()), 400, 700);
    // The display applies a resize in its own time, so frames are pumped until the width arrives,
    // for at most 100 rounds or about a second.
    for (int i = 0; i < 100 && device.screenWidth() != 400; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(device.screenWidth(), 400);
    EXPECT_EQ(device.screenHeight(), 700);
    // The orientation follows from the shape: 400 by 700 is taller than wide, and 900 by 500 below
    // is wider than tall.
    EXPECT_EQ(device.orientation(), ScreenOrientation::Portrait);
    SDL_SetWindowSize(static_cast<SDL_Window*>(window->nativeWindow()), 900, 500);
    for (int i = 0; i < 100 && device.screenWidth() != 900; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(device.screenHeight(), 500);
    EXPECT_EQ(device.orientation(), ScreenOrientation::LandscapeLeft);
}

TEST_F(WindowTest, LosingFocusIsOnePauseNoticeAndRegainingItOneResumeNotice) {
    // A window manager may say it several ways at once: lost focus, then minimised.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    // Three events give one notice, because a device that is already paused adds no other.
    EXPECT_THAT(device.takePauseNotices(), ElementsAre(PauseNotice::Paused));
    EXPECT_TRUE(device.paused());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_THAT(device.takePauseNotices(), ElementsAre(PauseNotice::Resumed));
    EXPECT_FALSE(device.paused());
}

TEST_F(WindowTest, ARealFocusChangeOnTheDisplayIsOnePauseAndOneResume) {
    // Without a window manager the X server moves the input focus where it is told.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    // Pumps frames until the condition holds or 100 rounds have passed. It does not report a
    // timeout, so the check after each call has to catch it.
    const auto settle = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    auto* mine = static_cast<SDL_Window*>(window->nativeWindow());
    SDL_SetWindowInputFocus(mine);
    settle([&] { return (SDL_GetWindowFlags(mine) & SDL_WINDOW_INPUT_FOCUS) != 0; });
    // A window without focus cannot lose it, so the rest would prove nothing if this failed.
    ASSERT_TRUE(SDL_GetWindowFlags(mine) & SDL_WINDOW_INPUT_FOCUS) << "the display gives no focus";
    // Gaining focus just now may have left a notice, which would spoil the exact lists below.
    device.takePauseNotices();
    SDL_SetWindowInputFocus(other);
    settle([&] { return device.paused(); });
    // Both windows share SDL's one event queue, so the other window's gain of focus is pumped here
    // too and must not count as a resume.
    EXPECT_THAT(device.takePauseNotices(), ElementsAre(PauseNotice::Paused));
    SDL_SetWindowInputFocus(mine);
    settle([&] { return !device.paused(); });
    EXPECT_THAT(device.takePauseNotices(), ElementsAre(PauseNotice::Resumed));
    SDL_DestroyWindow(other);
}

// A component hears the window's focus changes through the device's notices, once each.
struct PauseListener : Component {
    std::vector<bool> heard;
    void onApplicationPause(bool paused) override { heard.push_back(paused); }
};

TEST_F(WindowTest, AComponentHearsOnePauseAndOneResumeForAFocusLossAndItsReturn) {
    registry().add<PauseListener>("PauseListener");
    Engine engine;
    // Runs at the start of each engine frame, so events pushed before runFrame reach the listener
    // within that same frame.
    engine.addFrameStartHook([&] {
        frame();
        for (PauseNotice n : device.takePauseNotices()) engine.notifyApplicationPause(n == PauseNotice::Paused);
    });
    auto* listener = engine.createObject("Listener").addComponent<PauseListener>();
    engine.runFrame();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    engine.runFrame();
    // A second frame without new events: the notices were taken in the first, so the listener must
    // not hear the pause again.
    engine.runFrame();
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    engine.runFrame();
    EXPECT_THAT(listener->heard, ElementsAre(true, false));
}

TEST_F(WindowTest, ClosingTheWindowQuitsWithStatusZero) {
    // Zero stands for the application-wide SDL_QUIT, and the other value for closing this one
    // window; both must lead to the same exit.
    for (Uint8 how : {Uint8{SDL_WINDOWEVENT_CLOSE}, Uint8{0}}) {
        // A new device for each way, so the quit request of the first pass cannot satisfy the
        // second. frame() would pump into the fixture's device, so its two steps are written out
        // here.
        Device fresh;
        if (how)
            windowEvent(how);
        else
            push(SDL_Event{.type = SDL_QUIT});
        input.beginFrame();
        window->pumpEvents(input, fresh);
        EXPECT_TRUE(fresh.quitRequested());
        EXPECT_EQ(fresh.exitStatus(), 0);
    }
}

TEST_F(WindowTest, TheMouseIsAFingerWithPixelsFromTheBottomLeft) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 60;
    push(down);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    // SDL counts y down from the top and Input counts up from the bottom: 360 - 60 = 300.
    EXPECT_EQ(input.touches()[0].position, (Vec2{100, 300}));

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 130;
    move.motion.y = 40;
    push(move);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // The finger goes from (100, 300) to (130, 360 - 40 = 320), so the pointer's move up the
    // screen is a positive y.
    EXPECT_EQ(input.touches()[0].deltaPosition, (Vec2{30, 20}));

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 130;
    up.button.y = 40;
    push(up);
    frame();
    // The lifted finger is still listed for this one frame, so that the game can see it end.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);

    // Moving without a button held is no touch.
    push(move);
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(WindowTest, KeysReachTheInputAndBoundKeysPressTheirWidget) {
    // Bound before the handler is set, which works because the handler is looked up when a key is
    // pressed.
    bindKeysToWidgets(input, DesktopKeyMap({{KeyCode::W, "ForwardButton"}, {KeyCode::Space, "FireButton"}}));
    std::vector<std::string> presses;
    setWidgetPressHandler([&](std::string_view widget, bool pressed) {
        presses.push_back(std::string(widget) + (pressed ? " down" : " up"));
        return true;
    });
    const auto key = [&](Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    };
    key(SDL_KEYDOWN, SDLK_w);
    key(SDL_KEYDOWN, SDLK_w, true);  // auto-repeat is no new press
    key(SDL_KEYDOWN, SDLK_BACKQUOTE);
    frame();
    EXPECT_TRUE(input.keyDown(KeyCode::W));
    EXPECT_TRUE(input.keyDown(KeyCode::BackQuote));
    key(SDL_KEYUP, SDLK_w);
    key(SDL_KEYDOWN, SDLK_SPACE);
    // Space goes down and up within one frame, and the widget must still get both presses in
    // order.
    key(SDL_KEYUP, SDLK_SPACE);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(input.keyUp(KeyCode::W));
    EXPECT_TRUE(input.keyDown(KeyCode::Escape));
    // One "ForwardButton down" for two W key-down events shows that the repeat was dropped.
    // BackQuote and Escape have no binding, so they reach the input but press no widget.
    EXPECT_THAT(presses, ElementsAre("ForwardButton down", "ForwardButton up", "FireButton down", "FireButton up"));
}

TEST_F(WindowTest, ObserversSeeEveryEventBeforeTheWindowHandlesIt) {
    std::vector<Uint32> seen;
    // Observers get the event as an untyped pointer and must cast it back to SDL_Event.
    window->addEventObserver([&](const void* e) { seen.push_back(static_cast<const SDL_Event*>(e)->type); });
    push(SDL_Event{.type = SDL_QUIT});
    frame();
    // The display may send events of its own in the same frame, so only the presence of the pushed
    // one is checked.
    EXPECT_THAT(seen, ::testing::Contains(Uint32{SDL_QUIT}));
}

TEST(KeyFromSdl, PrintableKeysKeepTheirCodeAndSpecialKeysAreMapped) {
    EXPECT_EQ(keyFromSdl(SDLK_a), KeyCode::A);
    EXPECT_EQ(keyFromSdl(SDLK_ESCAPE), KeyCode::Escape);
    EXPECT_EQ(keyFromSdl(SDLK_BACKQUOTE), KeyCode::BackQuote);
    EXPECT_EQ(keyFromSdl(SDLK_UP), KeyCode::UpArrow);
    EXPECT_EQ(keyFromSdl(SDLK_DOWN), KeyCode::DownArrow);
    EXPECT_EQ(keyFromSdl(SDLK_F12), KeyCode::F12);
    // A key with no KeyCode gives an empty optional, which callers must check before using the
    // result.
    EXPECT_EQ(keyFromSdl(SDLK_AUDIOPLAY), std::nullopt);
}

}  // namespace
