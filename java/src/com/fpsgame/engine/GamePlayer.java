package com.fpsgame.engine;

/**
 * The engine's own player class: what Java code needs of the running game.
 *
 * <p>{@link #currentActivity} is the activity that plug-ins are given; {@link #sendMessage}
 * asks the game to call operation {@code methodName} of the object named {@code objectName}
 * with {@code text}, on the game's main thread. It may be called from any Java thread; the
 * native side queues the message and returns at once.
 */
public final class GamePlayer {
    /** The current activity; on desktop a stand-in, since there is no Android activity. */
    public static volatile DesktopActivity currentActivity = new DesktopActivity();

    private GamePlayer() {
    }

    /**
     * Queues a message for the game. Throws NullPointerException when the object or method
     * name is null; a null text arrives as the empty text.
     */
    public static native void sendMessage(String objectName, String methodName, String text);
}
