package javax.microedition.lcdui;

public class Alert extends Screen {
    public Alert(String title, String alertText, Image alertImage, AlertType alertType) {}

    public native void setTimeout(int time);
}
