package com.fpsgame.engine;

/**
 * Stands in for Android's activity on desktop, so that plug-in methods taking the activity
 * can be called the same way. It carries nothing.
 */
public final class DesktopActivity {
    @Override
    public String toString() {
        return "DesktopActivity";
    }
}
