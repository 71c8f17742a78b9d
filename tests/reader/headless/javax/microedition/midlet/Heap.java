package javax.microedition.midlet;

/**
 * The phone's heap as a test makes it tight. While it is full, every object
 * the API is asked for fails with OutOfMemoryError, and so does every class
 * of the application not loaded yet (the phone keeps classes on its heap).
 */
public final class Heap {
    private static boolean full;

    private Heap() {}

    public static void fill() {
        full = true;
    }

    public static void free() {
        full = false;
    }

    /** Called by whatever takes room on the heap. */
    public static void take(String what) {
        if (full) {
            throw new OutOfMemoryError("the heap is full: no room for " + what);
        }
    }
}
