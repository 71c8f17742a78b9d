package javax.microedition.lcdui;

public interface Choice {
    int EXCLUSIVE = 1;
    int TEXT_WRAP_DEFAULT = 0;
    int TEXT_WRAP_ON = 1;
    int TEXT_WRAP_OFF = 2;

    int append(String stringPart, Image imagePart);

    int getSelectedIndex();

    void setFitPolicy(int fitPolicy);

    int getFitPolicy();
}
