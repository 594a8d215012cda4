/*
 * Raises the callback list that belongs to each ad event, skipping a list nobody follows, and
 * hands the two interstitial calls on to the bridge class.
 */
#include "ads/Ad.h"

#include "ads/VoEvents.h"

namespace VoEvents {

namespace {
void raiseIfHeard(const engine::CallbackList<>& list) {
    if (list.hasSubscribers()) list.raise();
}
}  // namespace

void Ad::OnAdUnknown() { raiseIfHeard(Unknown); }

void Ad::Banner::OnBannerImpression() { raiseIfHeard(Impression); }
void Ad::Banner::OnBannerClick() { raiseIfHeard(Click); }
void Ad::Banner::OnBannerUnknown() { raiseIfHeard(Unknown); }

void Ad::Interstitial::OnInterstitialImpression() { raiseIfHeard(Impression); }
void Ad::Interstitial::OnInterstitialLoaded() { raiseIfHeard(Loaded); }
void Ad::Interstitial::OnInterstitialUnknown() { raiseIfHeard(Unknown); }

// Inside this namespace the name VoEvents means the class, so this calls that class's static
// method and not itself.
bool Ad::Interstitial::IsInterstitialLoaded() { return VoEvents::IsInterstitialLoaded(); }
void Ad::Interstitial::ShowMandatoryInterstitial() { VoEvents::ShowMandatoryInterstitial(); }

}  // namespace VoEvents
