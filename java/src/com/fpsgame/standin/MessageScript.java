package com.fpsgame.standin;

import com.google.gson.Gson;
import com.google.gson.JsonElement;
import com.google.gson.JsonObject;
import com.google.gson.JsonParseException;
import com.google.gson.JsonPrimitive;
import com.google.gson.TypeAdapter;
import com.google.gson.stream.JsonReader;
import com.google.gson.stream.JsonToken;

import java.io.IOException;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Timed messages to the game, read from a JSON file so that a test can make the plug-in send
 * any ad event or callback:
 *
 * <pre>
 * [
 *   {"time": 1.5, "object": "VoEvents", "method": "onAdEvent",
 *    "text": "{\"bannerType\":\"banner\",\"event\":\"click\"}"},
 *   {"time": 3, "object": "VoEvents", "method": "onInterstitialFailed"}
 * ]
 * </pre>
 *
 * {@code time} is seconds since the plug-in started; {@code text} may be left out (empty).
 * Messages go out in time order, those with equal times in file order, from a thread of their
 * own. A file that cannot be read or is not such a list is reported on standard error and
 * nothing is sent.
 */
final class MessageScript {
    static final class Entry {
        final double time;
        final String object;
        final String method;
        final String text;

        Entry(double time, String object, String method, String text) {
            this.time = time;
            this.object = object;
            this.method = method;
            this.text = text;
        }
    }

    private MessageScript() {
    }

    static void start(String path) {
        final List<Entry> entries;
        try {
            String json = new String(Files.readAllBytes(Paths.get(path)), StandardCharsets.UTF_8);
            entries = parse(json);
        } catch (IOException | IllegalArgumentException e) {
            System.err.println("stand-in plug-in: message script " + path + " not used: " + e.getMessage());
            return;
        }
        Thread thread = new Thread(() -> run(entries), "stand-in message script");
        thread.setDaemon(true);
        thread.start();
    }

    static List<Entry> parse(String json) {
        JsonElement root = read(json);
        if (!root.isJsonArray()) {
            throw new IllegalArgumentException("the script is not a JSON list");
        }
        List<Entry> entries = new ArrayList<>();
        int index = 0;
        for (JsonElement item : root.getAsJsonArray()) {
            if (!item.isJsonObject()) {
                throw new IllegalArgumentException("entry " + index + " is not an object");
            }
            JsonObject fields = item.getAsJsonObject();
            JsonElement time = fields.get("time");
            JsonElement text = fields.has("text") ? fields.get("text") : new JsonPrimitive("");
            if (!isNumber(time) || time.getAsDouble() < 0 || Double.isInfinite(time.getAsDouble())) {
                throw new IllegalArgumentException("entry " + index + ": \"time\" must be seconds, 0 or more");
            }
            if (!isString(fields.get("object")) || !isString(fields.get("method")) || !isString(text)) {
                throw new IllegalArgumentException(
                        "entry " + index + ": \"object\", \"method\" and \"text\" must be strings");
            }
            entries.add(new Entry(time.getAsDouble(), fields.get("object").getAsString(),
                    fields.get("method").getAsString(), text.getAsString()));
            index++;
        }
        entries.sort((a, b) -> Double.compare(a.time, b.time));  // stable: equal times keep file order
        return entries;
    }

    /** The one JSON value of the text, read strictly (a leading byte-order mark is skipped). */
    private static JsonElement read(String json) {
        String text = json.startsWith("\uFEFF") ? json.substring(1) : json;
        TypeAdapter<JsonElement> adapter = new Gson().getAdapter(JsonElement.class);
        try (JsonReader reader = new JsonReader(new StringReader(text))) {
            reader.setLenient(false);
            JsonElement value = adapter.read(reader);
            if (reader.peek() != JsonToken.END_DOCUMENT) {
                throw new IllegalArgumentException("text after the value");
            }
            return value;
        } catch (IOException | JsonParseException | IllegalStateException | NumberFormatException e) {
            throw new IllegalArgumentException("not JSON: " + e.getMessage(), e);
        } catch (StackOverflowError e) {
            throw new IllegalArgumentException("not JSON: nested too deeply", e);
        }
    }

    private static boolean isNumber(JsonElement e) {
        return e != null && e.isJsonPrimitive() && e.getAsJsonPrimitive().isNumber();
    }

    private static boolean isString(JsonElement e) {
        return e != null && e.isJsonPrimitive() && e.getAsJsonPrimitive().isString();
    }

    private static void run(List<Entry> entries) {
        for (Entry entry : entries) {
            long dueNanos = (long) (entry.time * 1e9);
            long waitNanos;
            while ((waitNanos = dueNanos - StandIn.elapsedNanos()) > 0) {
                try {
                    Thread.sleep(waitNanos / 1000000, (int) (waitNanos % 1000000));
                } catch (InterruptedException e) {
                    return;
                }
            }
            StandIn.send(entry.object, entry.method, entry.text);
        }
    }
}
