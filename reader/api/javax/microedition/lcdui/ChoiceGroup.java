package javax.microedition.lcdui;

public class ChoiceGroup extends Item implements Choice {
    public ChoiceGroup(String label, int choiceType) {}

    public native int append(String stringPart, Image imagePart);

    public native int getSelectedIndex();

    public native void setFitPolicy(int fitPolicy);

    public native int getFitPolicy();
}
