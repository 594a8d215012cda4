package com.fpsgame.test;

import com.fpsgame.engine.DesktopActivity;
import com.fpsgame.engine.GamePlayer;

/** Static methods for the bridge's tests: each reports what it received as a message. */
public final class Probe {
    public static Object objectField = "an object";
    public static String stringField = "a string";
    public static Object nullField = null;

    private Probe() {
    }

    private static void report(String what) {
        GamePlayer.sendMessage("Probe", "report", what);
    }

    private static String show(Object value) {
        return value == null ? "null" : value instanceof String ? "\"" + value + "\"" : value.toString();
    }

    public static void noArgs() {
        report("noArgs()");
    }

    public static void text(String text) {
        report("text(" + show(text) + ")");
    }

    public static void number(int number) {
        report("number(" + number + ")");
    }

    public static void flag(boolean flag) {
        report("flag(" + flag + ")");
    }

    public static void object(Object object) {
        report("object(" + show(object) + ")");
    }

    public static void allKinds(String text, int number, boolean flag, Object object) {
        report("allKinds(" + show(text) + ", " + number + ", " + flag + ", " + show(object) + ")");
    }

    public static void activity(DesktopActivity activity) {
        report("activity(" + show(activity) + ")");
    }

    public static void overloaded(int number) {
        report("overloaded(int " + number + ")");
    }

    public static void overloaded(String text) {
        report("overloaded(String " + show(text) + ")");
    }

    /** Sends the text straight back, to check that texts cross unchanged both ways. */
    public static void echo(String text) {
        GamePlayer.sendMessage("Probe", "echo", text);
    }

    /** True when the text has exactly these UTF-16 code units, given as hexadecimal. */
    public static boolean hasUnits(String text, String hexUnits) {
        StringBuilder units = new StringBuilder();
        for (int i = 0; i < text.length(); i++) {
            units.append(String.format("%04x", (int) text.charAt(i)));
        }
        return units.toString().equals(hexUnits);
    }

    public static boolean isPositive(int number) {
        return number > 0;
    }

    public static boolean isNull(String text) {
        return text == null;
    }

    public static boolean both(boolean a, boolean b) {
        return a && b;
    }

    public static boolean isActivity(Object object) {
        return object instanceof DesktopActivity;
    }

    public static void fail(String message) {
        throw new IllegalArgumentException(message);
    }

    public static boolean failBool() {
        throw new UnsupportedOperationException("no answer");
    }

    public static void failWithCause() {
        throw new RuntimeException(null, new java.io.IOException("disk full"));
    }

    public void instanceMethod() {
    }

    /** Posts `count` messages "0", "1", ... to `objectName` from a new Java thread. */
    public static void postFromThread(final String objectName, final int count) {
        Thread thread = new Thread(() -> {
            for (int i = 0; i < count; i++) {
                GamePlayer.sendMessage(objectName, "tick", Integer.toString(i));
            }
        }, "probe poster");
        thread.start();
    }

    /** True when sendMessage refuses a null object name and a null method name. */
    public static boolean nullNamesRefused() {
        int refused = 0;
        try {
            GamePlayer.sendMessage(null, "method", "text");
        } catch (NullPointerException e) {
            refused++;
        }
        try {
            GamePlayer.sendMessage("object", null, "text");
        } catch (NullPointerException e) {
            refused++;
        }
        return refused == 2;
    }

    public static void sendNullText() {
        GamePlayer.sendMessage("Probe", "nullText", null);
    }
}
