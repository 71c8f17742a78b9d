package hello;

import java.util.Vector;

/**
 * The book's index, /book.txt: one chapter id per line, each with a leading
 * "/", the first line being where the book starts.
 */
final class Book {
    private final Resources resources;
    private final Vector ids = new Vector();

    private Book(Resources resources, String index) {
        this.resources = resources;
        int start = 0;
        while (start < index.length()) {
            int end = index.indexOf('\n', start);
            if (end < 0) {
                end = index.length();
            }
            String id = Text.stripCarriageReturns(index.substring(start, end));
            if (id.length() > 0) {
                ids.addElement(id);
            }
            start = end + 1;
        }
    }

    /** Returns null when the package holds no index or an empty one. */
    static Book open(Resources resources) {
        byte[] index = resources.read("/book.txt");
        if (index == null) {
            return null;
        }
        Book book = new Book(resources, Cp1251.decode(index, 0, index.length));
        return book.ids.isEmpty() ? null : book;
    }

    String firstId() {
        return (String) ids.elementAt(0);
    }

    /** Only ids of the index name chapters; any other file is no chapter. */
    boolean contains(String id) {
        return ids.contains(id);
    }

    /** Returns null when the chapter's file is missing or not a chapter file. */
    Chapter chapter(String id) {
        byte[] data = resources.read(id);
        return data == null ? null : Chapter.parse(data);
    }
}
