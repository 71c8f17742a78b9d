package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.List;

public class Form extends Screen {
    private final List<Item> items = new ArrayList<>();

    public Form(String title) {
        super(title);
    }

    public int append(Item item) {
        if (item == null) {
            throw new NullPointerException();
        }
        items.add(item);
        return items.size() - 1;
    }

    public int append(String str) {
        return append(new StringItem(null, str));
    }

    public Item get(int itemNum) {
        return items.get(itemNum);
    }

    public int size() {
        return items.size();
    }

    public void deleteAll() {
        items.clear();
    }
}
