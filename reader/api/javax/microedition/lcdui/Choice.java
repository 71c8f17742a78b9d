package javax.microedition.lcdui;

public interface Choice {
    int EXCLUSIVE = 1;

    int append(String stringPart, Image imagePart);

    int getSelectedIndex();
}
