package com.fpsgame.standin;

import com.google.gson.Gson;
import com.google.gson.GsonBuilder;
import com.google.gson.JsonArray;
import com.google.gson.JsonElement;
import com.google.gson.JsonNull;
import com.google.gson.JsonObject;
import com.google.gson.JsonPrimitive;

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

    // Texts as they are (no escaping of HTML characters), nulls written out.
    private static final Gson GSON = new GsonBuilder().disableHtmlEscaping().serializeNulls().create();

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
            write(className, method, args, null, null);
        }
    }

    /** A call that answered a boolean. */
    public static void answer(String className, String method, boolean result, Arg... args) {
        if (recording) {
            write(className, method, args, "result", new JsonPrimitive(result));
        }
    }

    /** A call that the plug-in refused by throwing. */
    public static void refusal(String className, String method, Throwable thrown, Arg... args) {
        if (recording) {
            write(className, method, args, "thrown", new JsonPrimitive(thrown.toString()));
        }
    }

    private static void write(String className, String method, Arg[] args, String extraName, JsonElement extra) {
        JsonObject entry = new JsonObject();
        entry.addProperty("class", className);
        entry.addProperty("method", method);
        JsonArray list = new JsonArray();
        for (Arg arg : args) {
            JsonObject item = new JsonObject();
            item.addProperty("type", arg.type);
            item.add("value", valueOf(arg.value));
            list.add(item);
        }
        entry.add("args", list);
        if (extraName != null) {
            entry.add(extraName, extra);
        }
        entry.addProperty("time", StandIn.elapsedMillis());
        String line = GSON.toJson(entry) + "\n";
        synchronized (CallLog.class) {
            if (writer == null) {
                return;
            }
            try {
                writer.write(line);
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

    private static JsonElement valueOf(Object value) {
        if (value instanceof String) {
            return new JsonPrimitive((String) value);
        }
        if (value instanceof Number) {
            return new JsonPrimitive((Number) value);
        }
        if (value instanceof Boolean) {
            return new JsonPrimitive((Boolean) value);
        }
        return JsonNull.INSTANCE;
    }
}
