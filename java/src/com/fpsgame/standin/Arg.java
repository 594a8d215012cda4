package com.fpsgame.standin;

/** One argument of a recorded call: its Java type and its value. */
public final class Arg {
    final String type;
    final Object value;  // String, Integer, Boolean or null

    private Arg(String type, Object value) {
        this.type = type;
        this.value = value;
    }

    public static Arg text(String value) {
        return new Arg("java.lang.String", value);
    }

    public static Arg integer(int value) {
        return new Arg("int", value);
    }

    public static Arg flag(boolean value) {
        return new Arg("boolean", value);
    }

    /** An object, recorded as its declared type and its toString(). */
    public static Arg object(Class<?> declaredType, Object value) {
        return new Arg(declaredType.getName(), value == null ? null : value.toString());
    }
}
