package javax.microedition.lcdui;

public class ImageItem extends Item {
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;

    public ImageItem(String label, Image img, int layout, String altText) {}
}
