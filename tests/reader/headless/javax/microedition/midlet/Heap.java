package javax.microedition.midlet;

import java.util.HashMap;
import java.util.Map;

/**
 * The phone's heap as a test makes it tight. While it is full, every object
 * the API is asked for fails with OutOfMemoryError, and so does every class
 * of the application not loaded yet (the phone keeps classes on its heap)
 * and every file of the package opened. A test may also make the heap too
 * tight for one named thing only, a given number of times.
 */
public final class Heap {
    private static boolean full;
    private static final Map<String, Integer> refusals = new HashMap<>();

    private Heap() {}

    public static void fill() {
        full = true;
    }

    public static void free() {
        full = false;
    }

    /** The heap as a new phone has it: free, refusing nothing. */
    public static void reset() {
        full = false;
        refusals.clear();
    }

    /** The next times takes of what fail, as take names it: "class hello.Music", "Form". */
    public static void refuse(String what, int times) {
        refusals.put(what, times);
    }

    /** Called by whatever takes room on the heap. */
    public static void take(String what) {
        Integer left = refusals.get(what);
        if (left != null && left > 0) {
            refusals.put(what, left - 1);
            throw new OutOfMemoryError("no room for " + what);
        }
        if (full) {
            throw new OutOfMemoryError("the heap is full: no room for " + what);
        }
    }
}
