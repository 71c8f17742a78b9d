package hello;

import javax.microedition.midlet.MIDlet;

/** The application the package's descriptors name: the book reader. */
public class MainMidlet extends MIDlet {
    private Reader reader;

    public MainMidlet() {}

    protected void startApp() {
        if (reader == null) {
            reader = new Reader(this);
            reader.start();
        } else {
            reader.resume(); // back from a pause, e.g. after a call
        }
    }

    protected void pauseApp() {
        if (reader != null) {
            reader.pause();
        }
    }

    protected void destroyApp(boolean unconditional) {
        if (reader != null) {
            reader.stop();
        }
    }

    void exit() {
        destroyApp(true);
        notifyDestroyed();
    }
}
