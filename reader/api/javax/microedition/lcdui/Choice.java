package javax.microedition.lcdui;

public interface Choice {
    int EXCLUSIVE = 1;
    int MULTIPLE = 2;
    int IMPLICIT = 3;
    int POPUP = 4;

    int size();

    String getString(int elementNum);

    int append(String stringPart, Image imagePart);

    boolean isSelected(int elementNum);

    int getSelectedIndex();

    void setSelectedIndex(int elementNum, boolean selected);
}
