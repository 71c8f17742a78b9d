package hello;

/**
 * One chapter file of the package: the id of the next chapter, the picture's
 * path and the type byte, each line ended by a line feed, then the text.
 */
final class Chapter {
    private static final byte LF = 10;
    private static final byte QUESTION = '`';
    private static final byte TEXT = ' ';

    final String next;
    final String splash;
    final boolean question;
    final String text;

    private Chapter(String next, String splash, boolean question, String text) {
        this.next = next;
        this.splash = splash;
        this.question = question;
        this.text = text;
    }

    /** Returns null when the bytes are not a chapter file. */
    static Chapter parse(byte[] data) {
        int nextEnd = indexOf(data, LF, 0);
        int splashEnd = nextEnd < 0 ? -1 : indexOf(data, LF, nextEnd + 1);
        int typeAt = splashEnd + 1;
        if (splashEnd < 0 || typeAt >= data.length) {
            return null;
        }
        byte type = data[typeAt];
        if (type != QUESTION && type != TEXT) {
            return null;
        }
        String next = Text.stripCarriageReturns(Cp1251.decode(data, 0, nextEnd));
        String splash = Text.stripCarriageReturns(
                Cp1251.decode(data, nextEnd + 1, splashEnd - nextEnd - 1));
        String text = Cp1251.decode(data, typeAt + 1, data.length - typeAt - 1);
        return new Chapter(next, splash, type == QUESTION, text);
    }

    /** "/" stands for a chapter without a picture. */
    boolean hasPicture() {
        return splash.length() > 1;
    }

    private static int indexOf(byte[] data, byte value, int from) {
        for (int i = from; i < data.length; i++) {
            if (data[i] == value) {
                return i;
            }
        }
        return -1;
    }
}
