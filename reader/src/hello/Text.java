package hello;

/** Small string helpers that CLDC's String lacks. */
final class Text {
    static final String END_MARKER = "$$$END$$$";

    private Text() {}

    static String stripCarriageReturns(String s) {
        if (s.indexOf('\r') < 0) {
            return s;
        }
        StringBuffer out = new StringBuffer(s.length());
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c != '\r') {
                out.append(c);
            }
        }
        return out.toString();
    }

    /** Drops the line feeds and blanks that the project file leaves before the closing tag. */
    static String trimEnd(String s) {
        int end = s.length();
        while (end > 0 && isBlank(s.charAt(end - 1))) {
            end--;
        }
        return s.substring(0, end);
    }

    static boolean isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    static boolean isBlank(String s) {
        for (int i = 0; i < s.length(); i++) {
            if (!isBlank(s.charAt(i))) {
                return false;
            }
        }
        return true;
    }

    /**
     * Breaks s into lines of at most width characters at its blanks; a word
     * longer than a line stays whole on a line of its own. One blank stays
     * before each break, uncounted, for the phones that drop line breaks:
     * they still show two words, not one glued. Other blanks at a break go.
     */
    static String breakAtWords(String s, int width) {
        if (s.length() <= width) {
            return s;
        }
        StringBuffer out = new StringBuffer(s.length());
        int lineLength = 0;
        int at = 0;
        while (at < s.length()) {
            while (at < s.length() && s.charAt(at) == ' ') {
                at++;
            }
            int end = s.indexOf(' ', at);
            if (end < 0) {
                end = s.length();
            }
            if (end > at) {
                int word = end - at;
                if (lineLength > 0 && lineLength + 1 + word > width) {
                    out.append(" \n");
                    lineLength = 0;
                } else if (lineLength > 0) {
                    out.append(' ');
                    lineLength++;
                }
                out.append(s.substring(at, end));
                lineLength += word;
            }
            at = end;
        }
        return out.toString();
    }

    /**
     * A link's target is written as in the project file; loading puts a "/"
     * in front and turns "\" into "/", and so must we to match the index.
     */
    static String toChapterId(String target) {
        return "/" + target.replace('\\', '/');
    }

    /**
     * A Next as the author wrote it, for messages. The chapter file holds it
     * as loading left it, with a leading "/" and "/" between folders; the
     * author's "\\" cannot be told from "/" any more, so "/" stays.
     */
    static String asWritten(String next) {
        return next.startsWith("/") ? next.substring(1) : next;
    }

    /**
     * A text chapter holds the marker as written by the link check; a
     * question chapter keeps the loaded form, with a "/" and any letter case.
     */
    static boolean isEndMarker(String next) {
        String marker = next.startsWith("/") ? next.substring(1) : next;
        return equalsIgnoreAsciiCase(marker, END_MARKER);
    }

    private static boolean equalsIgnoreAsciiCase(String a, String b) {
        if (a.length() != b.length()) {
            return false;
        }
        for (int i = 0; i < a.length(); i++) {
            if (upperAscii(a.charAt(i)) != upperAscii(b.charAt(i))) {
                return false;
            }
        }
        return true;
    }

    private static char upperAscii(char c) {
        return c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c;
    }
}
