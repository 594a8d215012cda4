package com.fpsgame.standin;

import com.fpsgame.engine.GamePlayer;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;

/**
 * The stand-in plug-in's shared parts: its settings, its ad state, the timer thread and the
 * way back to the game. It starts when the game first calls one of the plug-in's classes;
 * the message script, if any, starts then too, and its times count from that moment.
 */
public final class StandIn {
    private static final long START_NANOS = System.nanoTime();
    private static final Settings SETTINGS = Settings.fromSystemProperties();
    private static final ScheduledExecutorService TIMER = Executors.newSingleThreadScheduledExecutor(task -> {
        Thread thread = new Thread(task, "stand-in plug-in timer");
        thread.setDaemon(true);
        return thread;
    });
    private static final Ads ADS = new Ads(SETTINGS.interstitial, SETTINGS.interstitialDelayMillis, TIMER);

    static {
        if (SETTINGS.script != null && !SETTINGS.script.isEmpty()) {
            MessageScript.start(SETTINGS.script);
        }
    }

    private StandIn() {
    }

    /** Milliseconds since the plug-in started. */
    public static long elapsedMillis() {
        return (System.nanoTime() - START_NANOS) / 1000000;
    }

    /** Nanoseconds since the plug-in started. */
    static long elapsedNanos() {
        return System.nanoTime() - START_NANOS;
    }

    public static Settings settings() {
        return SETTINGS;
    }

    public static Ads ads() {
        return ADS;
    }

    /** Sends a message to the game (and records it); never throws. */
    public static void send(String objectName, String methodName, String text) {
        CallLog.call(GamePlayer.class.getName(), "sendMessage",
                Arg.text(objectName), Arg.text(methodName), Arg.text(text));
        try {
            GamePlayer.sendMessage(objectName, methodName, text);
        } catch (RuntimeException | UnsatisfiedLinkError e) {
            System.err.println("stand-in plug-in: cannot send " + objectName + "." + methodName + ": " + e);
        }
    }
}
