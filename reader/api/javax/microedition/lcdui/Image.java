package javax.microedition.lcdui;

public class Image {
    private Image() {}

    public static native Image createImage(byte[] imageData, int imageOffset, int imageLength);
}
