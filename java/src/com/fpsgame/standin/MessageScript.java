package com.fpsgame.standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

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
        Object root = JsonReader.parse(json);
        if (!(root instanceof List)) {
            throw new IllegalArgumentException("the script is not a JSON list");
        }
        List<Entry> entries = new ArrayList<>();
        int index = 0;
        for (Object item : (List<?>) root) {
            if (!(item instanceof Map)) {
                throw new IllegalArgumentException("entry " + index + " is not an object");
            }
            Map<?, ?> fields = (Map<?, ?>) item;
            Object time = fields.get("time");
            Object object = fields.get("object");
            Object method = fields.get("method");
            Object text = fields.containsKey("text") ? fields.get("text") : "";
            if (!(time instanceof Double) || (Double) time < 0 || ((Double) time).isInfinite()) {
                throw new IllegalArgumentException("entry " + index + ": \"time\" must be seconds, 0 or more");
            }
            if (!(object instanceof String) || !(method instanceof String) || !(text instanceof String)) {
                throw new IllegalArgumentException(
                        "entry " + index + ": \"object\", \"method\" and \"text\" must be strings");
            }
            entries.add(new Entry((Double) time, (String) object, (String) method, (String) text));
            index++;
        }
        entries.sort((a, b) -> Double.compare(a.time, b.time));  // stable: equal times keep file order
        return entries;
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
