package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.List;

/** Exclusive choices only: the first entry appended starts out selected. */
public class ChoiceGroup extends Item implements Choice {
    private final List<String> strings = new ArrayList<>();
    private int selected = -1;
    private int fitPolicy = TEXT_WRAP_DEFAULT;

    public ChoiceGroup(String label, int choiceType) {
        super(label);
        if (choiceType != EXCLUSIVE && choiceType != POPUP) {
            throw new IllegalArgumentException("headless ChoiceGroup: exclusive or popup only");
        }
    }

    public int size() {
        return strings.size();
    }

    public String getString(int elementNum) {
        return strings.get(elementNum);
    }

    public int append(String stringPart, Image imagePart) {
        if (stringPart == null) {
            throw new NullPointerException();
        }
        strings.add(stringPart);
        if (selected < 0) {
            selected = 0;
        }
        return strings.size() - 1;
    }

    public boolean isSelected(int elementNum) {
        return elementNum == selected;
    }

    public int getSelectedIndex() {
        return selected;
    }

    public void setSelectedIndex(int elementNum, boolean select) {
        if (elementNum < 0 || elementNum >= strings.size()) {
            throw new IndexOutOfBoundsException("choice " + elementNum);
        }
        if (select) {
            selected = elementNum;
        }
    }

    public void setFitPolicy(int policy) {
        if (policy < TEXT_WRAP_DEFAULT || policy > TEXT_WRAP_OFF) {
            throw new IllegalArgumentException("fit policy " + policy);
        }
        fitPolicy = policy;
    }

    public int getFitPolicy() {
        return fitPolicy;
    }

    public List<String> strings() {
        return strings;
    }
}
