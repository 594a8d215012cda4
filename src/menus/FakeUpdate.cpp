/*
 * Runs the update notice at start-up and the exit screen. FakeUpdateLogics waits for the main
 * menu's OnInitComplete, loads the status lines, and either steps through them on its own timer or
 * passes them to VoEvents, which reports back through ChangeStatus and EndShowStatus. Both ways
 * end in NMenu::EndFakeUpdate. DefaultFakeUpdate follows the same bridge events without a menu and
 * loads the next scene instead. FakeExitLogics quits, or returns to the menu after a delay.
 */
#include "menus/FakeUpdate.h"

#include "ads/VoEvents.h"
#include "analytics/SafeAnalytics.h"
#include "localization/Localizator.h"
#include "menus/NMenu.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <algorithm>

// --- FakeUpdateInterface ---

void FakeUpdateInterface::SetRotateSpeed(float value) {
    // The value is a share of MaxRotateSpeed and is not limited here: 0.5 with a maximum of 200
    // gives 100 degrees a second.
    if (Rotator) Rotator->speed = MaxRotateSpeed * value;
}

void FakeUpdateInterface::onStart() {
    // colorize is read once, at start; changing it later does not switch the background.
    if (back) back->setEnabled(colorize);
}

void FakeUpdateInterface::onFrame() {
    // The label is refreshed from Status every frame, so other code sets Status and leaves the
    // label alone.
    if (LoadingLabel) LoadingLabel->text = Status;
}

// --- FakeUpdateLogics ---

void FakeUpdateLogics::onCreated() {
    // The view stays blank and disabled until HandleOnInitComplete has lines to show.
    if (Interface) {
        Interface->Status.clear();
        Interface->setEnabled(false);
    }
    // The menu must have been created before this component. Otherwise nothing is subscribed and
    // the notice does not start.
    if (!NMenu::Instance) {
        engine::log::error("FakeUpdateLogics: the scene has no main menu controller before it");
        return;
    }
    NMenu::Instance->OnInitComplete.subscribe(this, &FakeUpdateLogics::HandleOnInitComplete);
    subscribedMenu = true;
}

// The bridge's lists are class-wide and outlive this scene, so a destroyed controller leaves them.
void FakeUpdateLogics::onDestroyed() {
    // The list is a member of the menu, so once the menu is gone there is nothing left to leave.
    if (subscribedMenu && NMenu::Instance) NMenu::Instance->OnInitComplete.unsubscribe(this, &FakeUpdateLogics::HandleOnInitComplete);
    if (subscribedBridge) {
        VoEvents::VoEvents::ChangeStatus.unsubscribe(this, &FakeUpdateLogics::HandleChangeStatus);
        VoEvents::VoEvents::EndShowStatus.unsubscribe(this, &FakeUpdateLogics::HandleEndShowStatus);
    }
    subscribedMenu = subscribedBridge = false;
}

// Reads fake_0, fake_1 and so on up to the first missing key: with fake_0, fake_1 and fake_3
// present the result has two lines.
std::vector<std::string> FakeUpdateLogics::LoadStatusLines() {
    std::vector<std::string> lines;
    for (int n = 0;; ++n) {
        const std::string key = "fake_" + std::to_string(n);
        if (!Localizator::HasString(key)) break;
        lines.push_back(Localizator::GetString(key));
    }
    return lines;
}

void FakeUpdateLogics::HandleOnInitComplete() {
    if (NMenu::SkipFakeUpdate) return;  // the run starts at another scene: no notice, no sequence
    Statuses = LoadStatusLines();
    // With no lines the menu is released at once, without the closing wait. This comes before the
    // enabled check, so it also holds for a disabled component.
    if (Statuses->empty()) {
        if (NMenu::Instance) NMenu::Instance->EndFakeUpdate();
        return;
    }
    if (!enabled()) return;
    if (Interface) {
        Interface->setEnabled(true);
        Interface->Status = Statuses->front();
        // Half speed until the first status brings its own factor.
        Interface->SetRotateSpeed(0.5f);
    }
    if (NMenu::Instance && NMenu::Instance->FakeUpdateTest) {
        // Must be set before TestStep, which shows the first line immediately and clears the flag
        // when the lines run out.
        test = true;
        TestStep();
    } else {
        NormalStart();
    }
}

void FakeUpdateLogics::NormalStart() {
    if (!VoEvents::VoEvents::isShowStartPopup()) {
        if (NMenu::Instance) NMenu::Instance->EndFakeUpdate();
        return;
    }
    // Both handlers are in place before SetStatus, so a status reported during that call would not
    // be missed.
    VoEvents::VoEvents::ChangeStatus.subscribe(this, &FakeUpdateLogics::HandleChangeStatus);
    VoEvents::VoEvents::EndShowStatus.subscribe(this, &FakeUpdateLogics::HandleEndShowStatus);
    subscribedBridge = true;
    // The second argument is the reverse of SkipStatuses.
    VoEvents::VoEvents::SetStatus(*Statuses, !SkipStatuses);
}

void FakeUpdateLogics::HandleChangeStatus(std::string text, float factor) {
    engine::log::info("Change status to " + text);
    if (!Interface) return;
    Interface->Status = text;
    Interface->SetRotateSpeed(factor);
}

// Shows the line at testStatus and moves on. With two lines the first two calls show them and the
// third ends the sequence, calling the end handler directly since the bridge is not involved in
// test mode.
void FakeUpdateLogics::TestStep() {
    if (!Statuses || testStatus >= static_cast<std::int32_t>(Statuses->size())) {
        test = false;
        HandleEndShowStatus();
        return;
    }
    HandleChangeStatus((*Statuses)[static_cast<std::size_t>(testStatus)], 0.5f);
    ++testStatus;
    testTimer = 0;
}

void FakeUpdateLogics::onFrame() {
    if (!Statuses || !test) return;
    // The comparison is strict and comes before the time is added: with TestTime 1 and frames of
    // 0.25 s, the timer reaches 1.25 in the fifth frame and the step happens in the sixth.
    if (testTimer > TestTime)
        TestStep();
    else
        testTimer += engine::time().deltaTime;
}

void FakeUpdateLogics::HandleEndShowStatus() { startRoutine(EndFakeUpdate()); }

engine::Routine FakeUpdateLogics::EndFakeUpdate() {
    // The last status stays up for this second.
    co_await engine::waitSeconds(1);
    engine::log::info("End Fake Update.");
    // Looked up again after the wait, as the menu may have gone in the meantime.
    if (NMenu::Instance) NMenu::Instance->EndFakeUpdate();
}

// --- DefaultFakeUpdate ---

void DefaultFakeUpdate::onStart() {
    VoEvents::VoEvents::isInitPlugin(this, &DefaultFakeUpdate::OnVoEventsInitialized);
    loading = "Loading";
}

void DefaultFakeUpdate::onDestroyed() {
    // Left without a flag, unlike the two lists below, which are joined only if the notice really
    // runs.
    VoEvents::VoEvents::EndInit.unsubscribe(this, &DefaultFakeUpdate::OnVoEventsInitialized);
    if (subscribed) {
        VoEvents::VoEvents::ChangeStatus.unsubscribe(this, &DefaultFakeUpdate::HandleChangeStatus);
        VoEvents::VoEvents::EndShowStatus.unsubscribe(this, &DefaultFakeUpdate::HandleEndShowStatus);
    }
    subscribed = false;
}

void DefaultFakeUpdate::OnVoEventsInitialized() {
    // debugMode runs the sequence even when the bridge wants no start popup.
    if (!VoEvents::VoEvents::isShowStartPopup() && !debugMode) {
        NextLevel();
        return;
    }
    VoEvents::VoEvents::ChangeStatus.subscribe(this, &DefaultFakeUpdate::HandleChangeStatus);
    VoEvents::VoEvents::EndShowStatus.subscribe(this, &DefaultFakeUpdate::HandleEndShowStatus);
    subscribed = true;
    VoEvents::VoEvents::SetStatus(STATUSES, true);
}

// The speed factor is dropped; only the text is kept.
void DefaultFakeUpdate::HandleChangeStatus(std::string text, float) { loading = std::move(text); }

void DefaultFakeUpdate::HandleEndShowStatus() {
    invoke(1.2f, [this] { NextLevel(); });
}

void DefaultFakeUpdate::NextLevel() { engine().loadScene(engine().activeSceneIndex() + 1); }

// Whole-number layout from the screen size: 1280x720 gives 512, 312, 320, 128 and 64. The last
// three depend on the width alone.
DefaultFakeUpdate::Placement DefaultFakeUpdate::LabelRect(int w, int h) {
    return {w / 2 - w / 10, h / 2 - h / 15, w / 4, w / 10, w / 20};
}

// --- FakeExitLogics ---

void FakeExitLogics::trace(const std::string& text) const {
    if (DebugMode) engine::log::info(text);
}

// Quitting comes last, after the click is reported and, if showOffer is set, the exit advert is
// requested.
void FakeExitLogics::CloseApp() {
    SafeAnalytics::ButtonClick(std::string("ExitWindow_Exit"));
    if (showOffer) VoEvents::VoEvents::ShowExitInterstitials(true);
    engine::device().quit(0);
}

void FakeExitLogics::Return() {
    SafeAnalytics::ButtonClick(std::string("ExitWindow_Return"));
    if (!returnStart) {  // a second press waits on its own, but the feedback follows the first
        // returnStart is both the start time of the wait and the sign that the feedback is
        // showing.
        returnStart = engine::time().time;
        showReturn(true);
    }
    startRoutine(BackToMenu());
}

engine::Routine FakeExitLogics::BackToMenu() {
    trace("FakeExit: Back To Menu");
    co_await engine::waitSeconds(kReturnDelay);
    // After two presses two of these routines run. The first to wake clears returnStart and the
    // feedback; the second finds it empty and only calls EndFakeExit.
    if (returnStart) {
        returnStart.reset();
        showReturn(false);
    }
    if (NMenu::Instance) NMenu::Instance->EndFakeExit();
}

void FakeExitLogics::showReturn(bool shown) {
    if (returnButton && !returnButton->isDestroyed()) returnButton->Hold(shown);
    if (returnProgress && !returnProgress->isDestroyed()) {
        // Emptied and refreshed before the object is switched, so the bar does not appear with an
        // old fill.
        returnProgress->setValue(0);
        returnProgress->refresh();
        returnProgress->object().setActive(shown);
    }
}

void FakeExitLogics::onFrame() {
    if (!returnStart || !returnProgress || returnProgress->isDestroyed()) return;
    const double elapsed = engine::time().time - *returnStart;
    // The limit keeps the bar full in a frame that falls past the delay before the routine has
    // cleared returnStart.
    returnProgress->setValue(static_cast<float>(std::clamp(elapsed / kReturnDelay, 0.0, 1.0)));
}

// Flips the flag on each call without reading the control, so the two agree only if they start out
// equal. The trace runs before the flip and so prints the negated, new value.
void FakeExitLogics::OfferValueChanged() {
    trace(std::string("FakeExit: Change offer value to ") + (!showOffer ? "True" : "False"));
    showOffer = !showOffer;
}

void registerFakeScreens(engine::Registry& r) {
    r.add<FakeUpdateInterface>("FakeUpdateInterface", "The update notice's view")
        .field("back", &FakeUpdateInterface::back, "Colour-cycling background of the notice")
        .field("LoadingLabel", &FakeUpdateInterface::LoadingLabel, "Label that shows the status line")
        .field("Rotator", &FakeUpdateInterface::Rotator, "The spinning indicator")
        .field("MaxRotateSpeed", &FakeUpdateInterface::MaxRotateSpeed, "Indicator speed at full progress, degrees a second")
        .field("Status", &FakeUpdateInterface::Status, "The status line shown now")
        .field("colorize", &FakeUpdateInterface::colorize, "The background cycles colours");
    r.add<FakeUpdateLogics>("FakeUpdateLogics", "The update notice's status sequence")
        .field("Interface", &FakeUpdateLogics::Interface, "The notice's view")
        .field("TestTime", &FakeUpdateLogics::TestTime, "Test mode: seconds each status stays up (0: off)")
        .field("SkipStatuses", &FakeUpdateLogics::SkipStatuses, "Go through the statuses without waiting for progress");
    r.add<DefaultFakeUpdate>("DefaultFakeUpdate", "Runs the update notice while the ad plug-in loads an interstitial").field("debugMode", &DefaultFakeUpdate::debugMode, "Write the notice's trace lines to the log");
    r.add<FakeExitLogics>("FakeExitLogics", "The exit offer shown instead of quitting")
        .field("DebugMode", &FakeExitLogics::DebugMode, "Write the exit offer's trace lines to the log")
        .field("returnButton", &FakeExitLogics::returnButton, "The return button's pressed look, held from the press until the menu is back (optional)")
        .field("returnProgress", &FakeExitLogics::returnProgress, "A display slider that fills from the Return press until the menu is back (optional)")
        .operation("CloseApp", &FakeExitLogics::CloseApp)
        .operation("Return", &FakeExitLogics::Return)
        .operation("OfferValueChanged", &FakeExitLogics::OfferValueChanged);
}
