package javax.microedition.lcdui;

public class Alert extends Screen {
    public static final int FOREVER = -2;

    private final String text;
    private final AlertType type;
    private int timeout = FOREVER;

    public Alert(String title) {
        this(title, null, null, null);
    }

    public Alert(String title, String alertText, Image alertImage, AlertType alertType) {
        super(title);
        this.text = alertText;
        this.type = alertType;
    }

    public String getString() {
        return text;
    }

    public int getTimeout() {
        return timeout;
    }

    public void setTimeout(int time) {
        if (time <= 0 && time != FOREVER) {
            throw new IllegalArgumentException("timeout " + time);
        }
        timeout = time;
    }

    public AlertType getType() {
        return type;
    }
}
