/*
 * Splits the screen between menu and ad banner and animates small parts of the menu screens.
 * ShowBanner works out one strip height and hands it to the menu, game and banner widgets, and
 * HideBanner takes it back from the same three. The other components work alone, frame by frame or
 * on button events: they cache what they need in onStart or onCreated, then write to a sprite,
 * texture or transform. The function at the end makes them known to the registry.
 */
#include "menus/BannerSetup.h"

#include "config/VoConfigRecords.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/random/Random.h"

#include <algorithm>
#include <cstdint>

// --- BannerSetup ---

void BannerSetup::onCreated() {
    // Showing or hiding the banner later changes only the menu's offset, not whether it is active.
    if (menuWidget) menuWidget->object().setActive(true);
}

void BannerSetup::SetBanner(bool value) {
    if (value)
        ShowBanner();
    else
        HideBanner();
}

void BannerSetup::SetBanner() { SetBanner(VoConfigsParser::VoBuildParamsInside::hasBanner); }

// Takes 16 % of the shorter virtual side, cut to a whole unit. Manual height 720 on 1280x720 gives
// sides 720 and 1280, so 115; on 720x1280 the width is 405, so 64.
int BannerSetup::BannerUnits(int manualHeight, int screenWidth, int screenHeight) {
    const std::int64_t h = manualHeight;
    // The product is taken in 64 bits, before the division, so it neither overflows int nor loses
    // precision early. A screen height of zero counts as a square screen instead of dividing by
    // zero.
    const std::int64_t w = screenHeight > 0 ? h * screenWidth / screenHeight : h;
    const std::int64_t m = std::min(h, w);
    return static_cast<int>(static_cast<float>(m) * 0.16f);
}

void BannerSetup::ShowBanner() {
    // With neither a root nor a menu widget the manual height is 0, so all offsets become 0.
    engine::UIRoot* root = uiRoot ? uiRoot : (menuWidget ? menuWidget->root() : nullptr);
    const int manualHeight = root ? root->manualHeight : 0;
    const engine::Device& d = engine::device();
    if (bannerWidget) bannerWidget->object().setActive(true);
    // A root scaled by the shorter side is, on a portrait screen, a manual-height root turned on
    // its side: the strip keeps its share of the shorter side.
    const bool turned = root && root->shorterSide && d.screenWidth() < d.screenHeight();
    // Swapping the sides keeps the strip at 115 units for manual height 720 on a 720x1280 screen,
    // where the unswapped call would give 64.
    const int b = turned ? BannerUnits(manualHeight, d.screenHeight(), d.screenWidth())
                         : BannerUnits(manualHeight, d.screenWidth(), d.screenHeight());
    // All three widgets must get the same number, so that the areas above begin where the strip
    // ends.
    if (menuWidget) menuWidget->setBottomOffset(b);
    if (userWidget) userWidget->setBottomOffset(b);
    if (bannerWidget) bannerWidget->setTopOffset(b);
}

void BannerSetup::HideBanner() {
    if (menuWidget) menuWidget->setBottomOffset(0);
    if (userWidget) userWidget->setBottomOffset(0);
    if (bannerWidget) {
        bannerWidget->setTopOffset(0);
        bannerWidget->object().setActive(false);
    }
}

// --- SmartBasedOn ---

void SmartBasedOn::SetBasedOn() {
    if (!targetWidget) return;
    const engine::Device& d = engine::device();
    const auto wanted = d.screenWidth() > d.screenHeight() ? engine::AspectRatioSource::BasedOnHeight
                                                           : engine::AspectRatioSource::Free;
    // Runs every frame, so the field is written only when the orientation has really changed the
    // answer.
    if (targetWidget->aspectRatioSource != wanted) targetWidget->aspectRatioSource = wanted;
}

// --- LoadingBackgroundColor ---

void LoadingBackgroundColor::onStart() {
    // The drift starts from the texture's own colour. The palette has to be copied before
    // NextColor, which indexes it.
    tex = object().getComponent<engine::UITexture>();
    if (tex) currentColor = tex->color;
    colors = calmColors();
    NextColor();
}

// Blue, cyan, green, grey, magenta, red, white and yellow in that order, each taken down to a low
// saturation (at most 0.4) and a moderate value (0.36 to 0.46): the background drifts from one hue
// to the next behind the white status line without a full-screen pure colour (a red screen reads
// as an error, a white one swallows the text).
const std::vector<engine::Color>& LoadingBackgroundColor::calmColors() {
    static const std::vector<engine::Color> colors = {
        {0.260f, 0.314f, 0.420f, 1}, {0.248f, 0.380f, 0.400f, 1}, {0.251f, 0.380f, 0.294f, 1}, {0.360f, 0.360f, 0.360f, 1},
        {0.400f, 0.288f, 0.400f, 1}, {0.420f, 0.274f, 0.260f, 1}, {0.405f, 0.428f, 0.460f, 1}, {0.440f, 0.396f, 0.264f, 1}};
    return colors;
}

void LoadingBackgroundColor::NextColor() {
    delay = engine::random().range(0.0f, MaxInterval);
    lastTimeChangedColor = static_cast<float>(engine::time().realtimeSinceStartup);
    // The index is valid only because the integer range leaves out its upper bound, and because
    // the palette is not empty. The same colour may come up twice in a row.
    nextColor = colors[static_cast<std::size_t>(engine::random().range(0, static_cast<int>(colors.size())))];
}

void LoadingBackgroundColor::onFrame() {
    if (colors.empty()) return;
    // Each frame covers the fraction deltaTime of the remaining distance: at 0.02 s a channel
    // going from 0.26 to 0.46 moves to 0.264. The limit of 1 makes a very long frame land on the
    // target instead of passing it.
    const float t = std::clamp(engine::time().deltaTime, 0.0f, 1.0f);
    currentColor = {currentColor.r + (nextColor.r - currentColor.r) * t, currentColor.g + (nextColor.g - currentColor.g) * t,
                    currentColor.b + (nextColor.b - currentColor.b) * t, currentColor.a + (nextColor.a - currentColor.a) * t};
    // A new target is often picked before the old one is reached; it takes effect from the next
    // frame's step.
    if (static_cast<float>(engine::time().realtimeSinceStartup) > lastTimeChangedColor + delay) NextColor();
    if (tex) tex->color = currentColor;
}

// Gives the texture back untinted. The widget may have been destroyed first, hence the check;
// currentColor keeps its value.
void LoadingBackgroundColor::onDisabled() {
    if (tex && !tex->isDestroyed()) tex->color = {1, 1, 1, 1};
}

// --- Spinning indicators ---

namespace {
void spin(engine::Transform* t, float speed) {
    if (t) t->rotate({0, 0, speed * engine::time().deltaTime}, true);
}
}  // namespace

void LoadingIndicator::onStart() { own = &transform(); }
void LoadingIndicator::onFrame() { spin(own, speed); }
void LoadingRotate::onStart() { own = &transform(); }
void LoadingRotate::onFrame() { spin(own, speed); }

// --- ButtonEventControl ---

void ButtonEventControl::onCreated() { startScale = transform().localScale; }
// pressedScale replaces the local scale; it is not multiplied with startScale.
void ButtonEventControl::OnPress() { transform().localScale = pressedScale; }
// While Hold(true) is in force a release leaves the button pressed, and Hold(false) restores the
// scale.
void ButtonEventControl::OnRelease() {
    if (!held_) transform().localScale = startScale;
}
void ButtonEventControl::Hold(bool held) {
    held_ = held;
    transform().localScale = held ? pressedScale : startScale;
}

void registerBannerComponents(engine::Registry& r) {
    r.add<BannerSetup>("BannerSetup", "Moves the menus up above the ad banner strip while there is a banner")
        .field("menuWidget", &BannerSetup::menuWidget, "The menu's own area, pushed up above the banner")
        .field("bannerWidget", &BannerSetup::bannerWidget, "The strip the ad banner is drawn in")
        .field("userWidget", &BannerSetup::userWidget, "The game's own area, pushed up with the menu (optional)")
        .field("uiRoot", &BannerSetup::uiRoot, "The UI root whose units the banner's height is given in")
        .operation("ShowBanner", &BannerSetup::ShowBanner)
        .operation("HideBanner", &BannerSetup::HideBanner);
    r.add<SmartBasedOn>("SmartBasedOn", "Chooses a sprite's aspect-ratio side by screen orientation").field("targetWidget", &SmartBasedOn::targetWidget, "Sprite whose aspect-ratio side is chosen for the screen's orientation").operation("SetBasedOn", &SmartBasedOn::SetBasedOn);
    r.add<LoadingBackgroundColor>("LoadingBackgroundColor", "Cycles the loading background through colours").field("MaxInterval", &LoadingBackgroundColor::MaxInterval, "Seconds between two colours of the loading background");
    r.add<LoadingIndicator>("LoadingIndicator", "Spins the loading indicator").field("speed", &LoadingIndicator::speed, "Turning speed of the loading indicator, degrees a second");
    r.add<LoadingRotate>("LoadingRotate", "Spins its object about its forward axis").field("speed", &LoadingRotate::speed, "Turning speed, degrees a second");
    r.add<ButtonEventControl>("ButtonEventControl", "Shrinks a button while it is pressed")
        .field("pressedScale", &ButtonEventControl::pressedScale, "Scale of the button while pressed")
        .operation("OnPress", &ButtonEventControl::OnPress)
        .operation("OnRelease", &ButtonEventControl::OnRelease);
}
