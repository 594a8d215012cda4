package com.fpsgame.standin;

/**
 * The stand-in plug-in's settings, read once from Java system properties (the game sets them
 * when it starts the Java VM):
 *
 * <ul>
 *   <li>{@code fpsgame.plugin.dataDir}: folder of the call log {@code plugin-calls.jsonl}; no log
 *       when absent;
 *   <li>{@code fpsgame.plugin.record}: {@code false} turns the call log off;
 *   <li>{@code fpsgame.plugin.interstitialDelay}: seconds from the first listener registration
 *       (or from a show) until the next interstitial is ready, default 2;
 *   <li>{@code fpsgame.plugin.interstitial}: {@code loads} (default), {@code fails} or
 *       {@code never}: what the end of loading reports;
 *   <li>{@code fpsgame.plugin.refuseListenerArgument}: {@code true} makes
 *       {@code setInterstitialListener(String)} throw, as a plug-in that only knows the form
 *       without argument;
 *   <li>{@code fpsgame.plugin.script}: a JSON file of timed messages to send to the game.
 * </ul>
 */
public final class Settings {
    public final String dataDir;
    public final boolean record;
    public final long interstitialDelayMillis;
    public final String interstitial;
    public final boolean refuseListenerArgument;
    public final String script;

    private Settings() {
        dataDir = System.getProperty("fpsgame.plugin.dataDir");
        record = !"false".equals(System.getProperty("fpsgame.plugin.record"));
        interstitialDelayMillis = secondsToMillis(System.getProperty("fpsgame.plugin.interstitialDelay"), 2000);
        interstitial = oneOf(System.getProperty("fpsgame.plugin.interstitial"), "loads", "fails", "never");
        refuseListenerArgument = "true".equals(System.getProperty("fpsgame.plugin.refuseListenerArgument"));
        script = System.getProperty("fpsgame.plugin.script");
    }

    static Settings fromSystemProperties() {
        return new Settings();
    }

    private static long secondsToMillis(String text, long fallback) {
        if (text == null) {
            return fallback;
        }
        try {
            double seconds = Double.parseDouble(text.trim());
            return seconds >= 0 ? Math.round(seconds * 1000) : fallback;
        } catch (NumberFormatException e) {
            System.err.println("stand-in plug-in: ignoring interstitialDelay " + text);
            return fallback;
        }
    }

    private static String oneOf(String text, String... allowed) {
        for (String value : allowed) {
            if (value.equals(text)) {
                return value;
            }
        }
        if (text != null) {
            System.err.println("stand-in plug-in: ignoring interstitial setting " + text);
        }
        return allowed[0];
    }
}
