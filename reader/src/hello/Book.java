package hello;

import java.io.IOException;
import java.io.InputStream;

/**
 * The book's index, /book.txt: one chapter id per line, each with a leading
 * "/", the first line being where the book starts.
 *
 * A phone may have 512 KB of heap, and the index of a large book takes more
 * than that as text. So the index is read through once, a line at a time,
 * and only the first id and a sorted table of the ids' hashes are kept:
 * 4 bytes a chapter. The chapter itself is only read when it is opened.
 */
final class Book {
    private final Resources resources;
    private String firstId;
    private int[] hashes = new int[64];
    private int count;

    private Book(Resources resources) {
        this.resources = resources;
    }

    /** Returns null when the package holds no index or an empty one. */
    static Book open(Resources resources) {
        InputStream in = resources.open("/book.txt");
        if (in == null) {
            return null;
        }
        Book book = new Book(resources);
        try {
            book.readIndex(in);
        } catch (IOException e) {
            return null;
        } finally {
            Resources.close(in);
        }
        if (book.count == 0) {
            return null;
        }
        book.trimHashes();
        book.sortHashes();
        return book;
    }

    /**
     * The hash of each line is worked out as the bytes come, as hash() would
     * over the decoded line without its CRs, so that no line is ever held
     * but the first.
     */
    private void readIndex(InputStream in) throws IOException {
        byte[] buffer = new byte[512];
        StringBuffer first = new StringBuffer();
        int hash = 0;
        int length = 0;
        int n;
        while ((n = in.read(buffer, 0, buffer.length)) >= 0) {
            for (int i = 0; i < n; i++) {
                char c = Cp1251.decode(buffer[i]);
                if (c == '\n') {
                    endLine(hash, length, first);
                    hash = 0;
                    length = 0;
                } else if (c != '\r') {
                    hash = 31 * hash + c;
                    length++;
                    if (count == 0) {
                        first.append(c);
                    }
                }
            }
        }
        endLine(hash, length, first);
    }

    private void endLine(int hash, int length, StringBuffer first) {
        if (length == 0) {
            return;
        }
        if (count == 0) {
            firstId = first.toString();
        }
        if (count == hashes.length) {
            hashes = copy(count * 2);
        }
        hashes[count++] = hash;
    }

    /** Gives back the room the doubling left over, up to half the table. */
    private void trimHashes() {
        if (count < hashes.length) {
            hashes = copy(count);
        }
    }

    private int[] copy(int length) {
        int[] copied = new int[length];
        for (int i = 0; i < count; i++) {
            copied[i] = hashes[i];
        }
        return copied;
    }

    // CLDC has no Arrays.sort: a heap sort, in place and without recursion.
    private void sortHashes() {
        for (int i = count / 2 - 1; i >= 0; i--) {
            siftDown(i, count);
        }
        for (int end = count - 1; end > 0; end--) {
            int top = hashes[0];
            hashes[0] = hashes[end];
            hashes[end] = top;
            siftDown(0, end);
        }
    }

    private void siftDown(int at, int end) {
        int value = hashes[at];
        while (true) {
            int child = 2 * at + 1;
            if (child >= end) {
                break;
            }
            if (child + 1 < end && hashes[child + 1] > hashes[child]) {
                child++;
            }
            if (hashes[child] <= value) {
                break;
            }
            hashes[at] = hashes[child];
            at = child;
        }
        hashes[at] = value;
    }

    String firstId() {
        return firstId;
    }

    /**
     * Only ids of the index name chapters; any other file is no chapter.
     * Two ids may share a hash, so a yes can be wrong for a name that is
     * not in the index; opening it then finds no chapter file, or finds
     * one, which is what the author most likely meant.
     */
    boolean contains(String id) {
        int hash = hash(id);
        int low = 0;
        int high = count - 1;
        while (low <= high) {
            int middle = (low + high) >>> 1;
            int value = hashes[middle];
            if (value < hash) {
                low = middle + 1;
            } else if (value > hash) {
                high = middle - 1;
            } else {
                return true;
            }
        }
        return false;
    }

    /**
     * Whether the index lists this very id, not just one of its hash: read
     * through again, so only for a chapter that failed to open.
     */
    boolean lists(String id) {
        InputStream in = resources.open("/book.txt");
        if (in == null) {
            return false;
        }
        try {
            byte[] buffer = new byte[512];
            int matched = 0; // characters of id the current line has matched; -1: no match
            int n;
            while ((n = in.read(buffer, 0, buffer.length)) >= 0) {
                for (int i = 0; i < n; i++) {
                    char c = Cp1251.decode(buffer[i]);
                    if (c == '\n') {
                        if (matched == id.length()) {
                            return true;
                        }
                        matched = 0;
                    } else if (c != '\r' && matched >= 0) {
                        matched = matched < id.length() && id.charAt(matched) == c ? matched + 1 : -1;
                    }
                }
            }
            return matched == id.length();
        } catch (IOException e) {
            return false;
        } finally {
            Resources.close(in);
        }
    }

    /** As the index is hashed; kept here so that both sides surely agree. */
    static int hash(String id) {
        int hash = 0;
        for (int i = 0; i < id.length(); i++) {
            hash = 31 * hash + id.charAt(i);
        }
        return hash;
    }

    /** Returns null when the chapter's file is missing or not a chapter file. */
    Chapter chapter(String id) {
        byte[] data = resources.read(id);
        return data == null ? null : Chapter.parse(data);
    }
}
