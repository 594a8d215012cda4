package com.vo.events;

import com.fpsgame.standin.Ads;
import com.fpsgame.standin.Arg;
import com.fpsgame.standin.CallLog;
import com.fpsgame.standin.StandIn;

/**
 * The ad plug-in's entry points, as the game calls them: static methods only. This desktop
 * stand-in records every call (see CallLog) and plays a simple advert life: see Ads.
 *
 * <p>The game learns of adverts by messages to the object whose name it registered:
 * {@code onAdEvent} with a JSON text such as {"bannerType":"interstitial","event":"imp"},
 * {@code onInterstitialLoaded} and {@code onInterstitialFailed} with an empty text.
 */
public final class Event {
    private static final String CLASS = Event.class.getName();
    /** The listener of the form without argument: the object the game has always used. */
    private static final String DEFAULT_LISTENER = "VoEvents";

    private Event() {
    }

    public static boolean addAdListener(String objectName, String adType) {
        boolean added = ads().addAdListener(objectName, adType);
        CallLog.answer(CLASS, "addAdListener", added, Arg.text(objectName), Arg.text(adType));
        return added;
    }

    public static boolean removeAdListener(String objectName, String adType) {
        boolean removed = ads().removeAdListener(objectName, adType);
        CallLog.answer(CLASS, "removeAdListener", removed, Arg.text(objectName), Arg.text(adType));
        return removed;
    }

    /** Registers the object told when an interstitial is ready; true when accepted. */
    public static boolean setInterstitialListener(String objectName) {
        if (StandIn.settings().refuseListenerArgument) {
            IllegalStateException refusal =
                    new IllegalStateException("this plug-in takes setInterstitialListener without argument");
            CallLog.refusal(CLASS, "setInterstitialListener", refusal, Arg.text(objectName));
            throw refusal;
        }
        boolean accepted = objectName != null;
        if (accepted) {
            ads().setInterstitialListener(objectName);
        }
        CallLog.answer(CLASS, "setInterstitialListener", accepted, Arg.text(objectName));
        return accepted;
    }

    /** The older form: the listener is the object "VoEvents". */
    public static boolean setInterstitialListener() {
        ads().setInterstitialListener(DEFAULT_LISTENER);
        CallLog.answer(CLASS, "setInterstitialListener", true);
        return true;
    }

    public static boolean oldSetInterstitialListener() {
        ads().setInterstitialListener(DEFAULT_LISTENER);
        CallLog.answer(CLASS, "oldSetInterstitialListener", true);
        return true;
    }

    public static void removeInterstitialListener() {
        ads().removeInterstitialListener();
        CallLog.call(CLASS, "removeInterstitialListener");
    }

    public static boolean isInterstitialLoaded() {
        boolean loaded = ads().isInterstitialLoaded();
        CallLog.answer(CLASS, "isInterstitialLoaded", loaded);
        return loaded;
    }

    public static void showInterstitial() {
        CallLog.call(CLASS, "showInterstitial");
        ads().showInterstitial();
    }

    public static void showInterstitialOnExit() {
        CallLog.call(CLASS, "showInterstitialOnExit");
        ads().showInterstitial();
    }

    public static void showMandatoryInterstitial() {
        CallLog.call(CLASS, "showMandatoryInterstitial");
        ads().showInterstitial();
    }

    public static void newSceneEvent() {
        CallLog.call(CLASS, "newSceneEvent");
    }

    public static void pauseSceneEvent() {
        CallLog.call(CLASS, "pauseSceneEvent");
    }

    public static void resumeSceneEvent() {
        CallLog.call(CLASS, "resumeSceneEvent");
    }

    public static void applicationInactiveEvent() {
        CallLog.call(CLASS, "applicationInactiveEvent");
    }

    /** The player's profile for ad targeting, as a JSON text. */
    public static void setUserInfo(String userInfo) {
        CallLog.call(CLASS, "setUserInfo", Arg.text(userInfo));
    }

    private static Ads ads() {
        return StandIn.ads();
    }
}
