package javax.microedition.midlet;

import java.util.HashMap;
import java.util.Map;

/** Headless MIDlet: the application properties come from the test. */
public abstract class MIDlet {
    private static Map<String, String> nextProperties = new HashMap<>();

    private final Map<String, String> properties;
    private boolean destroyed;

    protected MIDlet() {
        properties = nextProperties;
    }

    /** The attributes of the descriptor for the MIDlet created next. */
    public static void setNextProperties(Map<String, String> attributes) {
        nextProperties = new HashMap<>(attributes);
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    public final void notifyDestroyed() {
        destroyed = true;
    }

    public final void notifyPaused() {}

    public final String getAppProperty(String key) {
        return properties.get(key);
    }

    public final boolean isDestroyed() {
        return destroyed;
    }
}
