package javax.microedition.lcdui;

public class AlertType {
    public static final AlertType WARNING = new AlertType();

    protected AlertType() {}
}
