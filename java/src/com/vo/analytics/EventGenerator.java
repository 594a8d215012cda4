package com.vo.analytics;

import static com.fpsgame.standin.Arg.flag;
import static com.fpsgame.standin.Arg.integer;
import static com.fpsgame.standin.Arg.text;

import com.fpsgame.standin.CallLog;

/** The analytics plug-in's events: one static method each, nothing returned. Recorded only. */
public final class EventGenerator {
    private static final String CLASS = EventGenerator.class.getName();

    private EventGenerator() {
    }

    public static void generateStartSceneEvent(int sceneID, String sceneName) {
        CallLog.call(CLASS, "generateStartSceneEvent", integer(sceneID), text(sceneName));
    }

    public static void generateButtonClickEvent(String buttonName) {
        CallLog.call(CLASS, "generateButtonClickEvent", text(buttonName));
    }

    public static void generateLootAppendEvent(String name, int volume) {
        CallLog.call(CLASS, "generateLootAppendEvent", text(name), integer(volume));
    }

    public static void generateLootConsumeEvent(String name, String target, int volume) {
        CallLog.call(CLASS, "generateLootConsumeEvent", text(name), text(target), integer(volume));
    }

    public static void generateStartLevelEvent(String name, String mode) {
        CallLog.call(CLASS, "generateStartLevelEvent", text(name), text(mode));
    }

    public static void generateWinLevelEvent(String name, String mode) {
        CallLog.call(CLASS, "generateWinLevelEvent", text(name), text(mode));
    }

    public static void generateLevelLoseEvent(String name, String mode) {
        CallLog.call(CLASS, "generateLevelLoseEvent", text(name), text(mode));
    }

    public static void generateGameOverEvent(String mode) {
        CallLog.call(CLASS, "generateGameOverEvent", text(mode));
    }

    public static void generateInAppShopButtonClickEvent() {
        CallLog.call(CLASS, "generateInAppShopButtonClickEvent");
    }

    public static void generateInAppItemButtonClickEvent(String name, String inappItemID) {
        CallLog.call(CLASS, "generateInAppItemButtonClickEvent", text(name), text(inappItemID));
    }

    public static void generateInAppPurchaseCompletedEvent(String inappItemID) {
        CallLog.call(CLASS, "generateInAppPurchaseCompletedEvent", text(inappItemID));
    }

    public static void generateInAppPurchaseFailedEvent(String inappItemID) {
        CallLog.call(CLASS, "generateInAppPurchaseFailedEvent", text(inappItemID));
    }

    public static void generateInAppPurchaseCanceledEvent(String inappItemID) {
        CallLog.call(CLASS, "generateInAppPurchaseCanceledEvent", text(inappItemID));
    }

    public static void generateInAppPurchaseRefundedEvent(String inappItemID) {
        CallLog.call(CLASS, "generateInAppPurchaseRefundedEvent", text(inappItemID));
    }

    public static void generateInAppPurchaseRestoredEvent(boolean result) {
        CallLog.call(CLASS, "generateInAppPurchaseRestoredEvent", flag(result));
    }

    public static void generateCustomEvent(String data) {
        CallLog.call(CLASS, "generateCustomEvent", text(data));
    }
}
