package javax.microedition.lcdui;

import javax.microedition.midlet.MIDlet;

public class Display {
    private Display() {}

    public static native Display getDisplay(MIDlet m);

    public native void setCurrent(Displayable nextDisplayable);

    public native void setCurrent(Alert alert, Displayable nextDisplayable);
}
