/*
 * Holds the window in use and gives the headless defaults that a real window overrides.
 */
#include "platform/window/Window.h"

#include "platform/device/Device.h"

namespace engine {

namespace {
std::shared_ptr<Window>& slot() {
    static std::shared_ptr<Window> current = std::make_shared<Window>();
    return current;
}
}  // namespace

void Window::pumpEvents(Input&, Device&) {}

void Window::runAfterDrawHooks() {
    if (isHeadless()) return;
    for (const auto& hook : afterDraw_) hook();
}

int Window::drawableWidth() const { return device().screenWidth(); }
int Window::drawableHeight() const { return device().screenHeight(); }

Window& window() { return *slot(); }

// Never leaves the slot null, so window() can dereference it; a reference taken earlier may dangle
// afterwards.
void setWindow(std::shared_ptr<Window> window) { slot() = window ? std::move(window) : std::make_shared<Window>(); }

}  // namespace engine
