package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import javax.microedition.midlet.Heap;
import javax.microedition.midlet.MIDlet;

/**
 * Headless display: remembers what is shown. An alert counts as seen and
 * dismissed at once, so the screen behind it becomes current.
 */
public class Display {
    private static final Map<MIDlet, Display> displays = new IdentityHashMap<>();
    private static Error nextFailure;
    private static boolean fillHeapOnFailure;

    private Displayable current;
    private final List<Displayable> shown = new ArrayList<>();
    private final List<Alert> alerts = new ArrayList<>();

    private Display() {}

    public static Display getDisplay(MIDlet m) {
        return displays.computeIfAbsent(m, key -> new Display());
    }

    public Displayable getCurrent() {
        return current;
    }

    /**
     * The next screen made current, on any display, fills the heap and
     * fails for want of memory; the heap stays full until a screen is
     * shown, which takes no room of its own.
     */
    public static void runOutOfMemoryAtNextScreen() {
        failNextScreen(new OutOfMemoryError("the heap is full"));
        fillHeapOnFailure = true;
    }

    /** The next screen made current, on any display, throws this instead. */
    public static void failNextScreen(Error failure) {
        nextFailure = failure;
    }

    public void setCurrent(Displayable nextDisplayable) {
        if (nextFailure != null) {
            Error failure = nextFailure;
            nextFailure = null;
            if (fillHeapOnFailure) {
                fillHeapOnFailure = false;
                Heap.fill();
            }
            throw failure;
        }
        if (nextDisplayable instanceof Alert) {
            throw new IllegalArgumentException("an alert needs a screen to return to");
        }
        current = nextDisplayable;
        if (nextDisplayable != null) {
            shown.add(nextDisplayable);
        }
        Heap.free(); // what the application let go is collected
    }

    public void setCurrent(Alert alert, Displayable nextDisplayable) {
        if (alert == null || nextDisplayable == null || nextDisplayable instanceof Alert) {
            throw new NullPointerException("MIDP rejects this alert call");
        }
        alerts.add(alert);
        setCurrent(nextDisplayable);
    }

    /** Every screen made current, in order. */
    public List<Displayable> shown() {
        return shown;
    }

    public List<Alert> alerts() {
        return alerts;
    }
}
