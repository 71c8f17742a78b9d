package javax.microedition.midlet;

/** What the phone's application manager does to a MIDlet. */
public final class Lifecycle {
    private Lifecycle() {}

    public static void start(MIDlet midlet) throws MIDletStateChangeException {
        midlet.startApp();
    }

    public static void pause(MIDlet midlet) {
        midlet.pauseApp();
    }

    public static void destroy(MIDlet midlet) throws MIDletStateChangeException {
        midlet.destroyApp(true);
    }
}
