package com.fpsgame.standin;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;

/**
 * Appends one JSON line per plug-in call to {@code plugin-calls.jsonl} in the data folder:
 *
 * <pre>
 * {"class":"com.vo.events.Event","method":"addAdListener",
 *  "args":[{"type":"java.lang.String","value":"VoEvents"},{"type":"java.lang.String","value":"banner"}],
 *  "result":true,"time":12}
 * </pre>
 *
 * {@code result} is there for methods that answer a boolean, {@code thrown} for a call that the
 * plug-in refused with an exception; {@code time} is milliseconds since the plug-in started.
 * Each line is flushed as it is written; calls from several threads never mix their lines.
 */
public final class CallLog {
    public static final String FILE_NAME = "plugin-calls.jsonl";

    private static volatile boolean recording = StandIn.settings().record;
    private static Writer writer = open(StandIn.settings().dataDir);

    private CallLog() {
    }

    /** Turns recording on or off while the game runs (benchmarks measure the call alone). */
    public static void setRecording(boolean on) {
        recording = on;
    }

    /** A call without result. */
    public static void call(String className, String method, Arg... args) {
        if (recording) {
            write(className, method, args, null);
        }
    }

    /** A call that answered a boolean. */
    public static void answer(String className, String method, boolean result, Arg... args) {
        if (recording) {
            write(className, method, args, ",\"result\":" + result);
        }
    }

    /** A call that the plug-in refused by throwing. */
    public static void refusal(String className, String method, Throwable thrown, Arg... args) {
        if (recording) {
            write(className, method, args, ",\"thrown\":" + quote(thrown.toString()));
        }
    }

    private static void write(String className, String method, Arg[] args, String extra) {
        StringBuilder line = new StringBuilder(160);
        line.append("{\"class\":").append(quote(className));
        line.append(",\"method\":").append(quote(method));
        line.append(",\"args\":[");
        for (int i = 0; i < args.length; i++) {
            if (i > 0) {
                line.append(',');
            }
            line.append("{\"type\":").append(quote(args[i].type)).append(",\"value\":");
            Object value = args[i].value;
            line.append(value instanceof String ? quote((String) value) : String.valueOf(value));
            line.append('}');
        }
        line.append(']');
        if (extra != null) {
            line.append(extra);
        }
        line.append(",\"time\":").append(StandIn.elapsedMillis()).append("}\n");
        synchronized (CallLog.class) {
            if (writer == null) {
                return;
            }
            try {
                writer.write(line.toString());
                writer.flush();
            } catch (IOException e) {
                System.err.println("stand-in plug-in: call log stopped: " + e);
                writer = null;
            }
        }
    }

    private static Writer open(String dataDir) {
        if (dataDir == null || dataDir.isEmpty()) {
            return null;
        }
        File folder = new File(dataDir);
        folder.mkdirs();
        try {
            return new OutputStreamWriter(new FileOutputStream(new File(folder, FILE_NAME), true),
                    StandardCharsets.UTF_8);
        } catch (IOException e) {
            System.err.println("stand-in plug-in: no call log in " + dataDir + ": " + e);
            return null;
        }
    }

    /** A JSON string literal. */
    static String quote(String text) {
        if (text == null) {
            return "null";
        }
        StringBuilder out = new StringBuilder(text.length() + 2);
        out.append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20) {
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.append('"').toString();
    }
}
