package javax.microedition.lcdui;

public class ChoiceGroup extends Item implements Choice {
    public ChoiceGroup(String label, int choiceType) {}

    public native int size();

    public native String getString(int elementNum);

    public native int append(String stringPart, Image imagePart);

    public native boolean isSelected(int elementNum);

    public native int getSelectedIndex();

    public native void setSelectedIndex(int elementNum, boolean selected);
}
