package javax.microedition.lcdui;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import javax.imageio.ImageIO;

/** Decodes pictures for real, so that a broken picture fails as on a phone. */
public class Image {
    private final int width;
    private final int height;

    private Image(int width, int height) {
        this.width = width;
        this.height = height;
    }

    public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
        try {
            BufferedImage decoded = ImageIO.read(
                    new ByteArrayInputStream(imageData, imageOffset, imageLength));
            if (decoded == null) {
                throw new IllegalArgumentException("not a picture");
            }
            return new Image(decoded.getWidth(), decoded.getHeight());
        } catch (IOException e) {
            throw new IllegalArgumentException("unreadable picture");
        }
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }
}
