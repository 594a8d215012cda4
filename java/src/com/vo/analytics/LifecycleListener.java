package com.vo.analytics;

import com.fpsgame.engine.DesktopActivity;
import com.fpsgame.standin.Arg;
import com.fpsgame.standin.CallLog;

/**
 * The analytics plug-in's application start and stop. On Android the activity is Android's;
 * on desktop it is the engine's stand-in, GamePlayer.currentActivity.
 */
public final class LifecycleListener {
    private static final String CLASS = LifecycleListener.class.getName();

    private LifecycleListener() {
    }

    public static void onApplicationStart(DesktopActivity activity) {
        CallLog.call(CLASS, "onApplicationStart", Arg.object(DesktopActivity.class, activity));
    }

    public static void onApplicationStop() {
        CallLog.call(CLASS, "onApplicationStop");
    }
}
