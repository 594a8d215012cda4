package com.fpsgame.test;

/** A class whose initialisation fails, as a plug-in with a broken static set-up would. */
public final class Broken {
    static final int VALUE = explode();

    private Broken() {
    }

    private static int explode() {
        throw new IllegalStateException("static set-up failed");
    }

    public static void touch() {
    }
}
