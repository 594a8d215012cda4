package com.fpsgame.standin;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The stand-in's adverts. An interstitial starts loading when a listener is first registered
 * and again after each show; loading takes the configured delay and then reports to the
 * registered interstitial listener ({@code onInterstitialLoaded} or, when set to fail,
 * {@code onInterstitialFailed}, each with an empty text). Showing a loaded interstitial sends
 * an impression ad event to every object listening for interstitial ad events. Nothing else
 * is shown: banners send events only when the message script says so.
 */
public final class Ads {
    /** The ad event that a shown interstitial reports. */
    public static final String INTERSTITIAL_IMPRESSION = "{\"bannerType\":\"interstitial\",\"event\":\"imp\"}";

    private final String outcome;
    private final long delayMillis;
    private final ScheduledExecutorService timer;

    private final Map<String, Set<String>> adListeners = new HashMap<>();  // ad type -> object names
    private String interstitialListener;
    private boolean loading;
    private boolean loaded;

    Ads(String outcome, long delayMillis, ScheduledExecutorService timer) {
        this.outcome = outcome;
        this.delayMillis = delayMillis;
        this.timer = timer;
    }

    /** Listens for ad events of {@code adType} ("banner" or "interstitial"); false for others. */
    public synchronized boolean addAdListener(String objectName, String adType) {
        if (objectName == null || !("banner".equals(adType) || "interstitial".equals(adType))) {
            return false;
        }
        return adListeners.computeIfAbsent(adType, type -> new LinkedHashSet<>()).add(objectName);
    }

    /** Stops listening; false when the object was not listening. */
    public synchronized boolean removeAdListener(String objectName, String adType) {
        Set<String> names = adListeners.get(adType);
        return names != null && names.remove(objectName);
    }

    /** Registers the object told about interstitial loading; a ready interstitial is reported at once. */
    public void setInterstitialListener(String objectName) {
        boolean ready;
        synchronized (this) {
            interstitialListener = objectName;
            ready = loaded;
            startLoading();
        }
        if (ready) {
            timer.execute(() -> report("onInterstitialLoaded"));
        }
    }

    public synchronized void removeInterstitialListener() {
        interstitialListener = null;
    }

    public synchronized boolean isInterstitialLoaded() {
        return loaded;
    }

    /** Shows the interstitial if one is loaded: an impression event, then the next one loads. */
    public void showInterstitial() {
        List<String> viewers;
        synchronized (this) {
            if (!loaded) {
                return;
            }
            loaded = false;
            viewers = new ArrayList<>(adListeners.getOrDefault("interstitial", new LinkedHashSet<>()));
            startLoading();
        }
        for (String viewer : viewers) {
            StandIn.send(viewer, "onAdEvent", INTERSTITIAL_IMPRESSION);
        }
    }

    private void startLoading() {
        if (loading || loaded) {
            return;
        }
        loading = true;
        timer.schedule(this::finishLoading, delayMillis, TimeUnit.MILLISECONDS);
    }

    private void finishLoading() {
        String message;
        synchronized (this) {
            loading = false;
            loaded = "loads".equals(outcome);
            message = loaded ? "onInterstitialLoaded" : "fails".equals(outcome) ? "onInterstitialFailed" : null;
        }
        if (message != null) {
            report(message);
        }
    }

    private void report(String message) {
        String listener;
        synchronized (this) {
            listener = interstitialListener;
        }
        if (listener != null) {
            StandIn.send(listener, message, "");
        }
    }
}
