package hello;

import java.util.Vector;

/**
 * The choices of a question chapter. The author writes them into the text
 * as [[caption->target]] or [[target]]; the reader offers the captions as a
 * list. In the text, a line that holds nothing but links is dropped, and a
 * link inside a sentence leaves its caption in place.
 */
final class Choices {
    private static final String OPEN = "[[";
    private static final String CLOSE = "]]";
    private static final String ARROW = "->";

    /** The text as shown, without the link markup. */
    final String text;
    private final Vector captions = new Vector();
    private final Vector targets = new Vector();

    private Choices(String source) {
        StringBuffer shown = new StringBuffer(source.length());
        int lineStart = 0;
        while (lineStart <= source.length()) {
            int lineEnd = source.indexOf('\n', lineStart);
            if (lineEnd < 0) {
                lineEnd = source.length();
            }
            int linksBefore = size();
            StringBuffer plain = new StringBuffer();
            String shownLine = takeLinks(source.substring(lineStart, lineEnd), plain);
            boolean onlyLinks = size() > linksBefore && Text.isBlank(plain.toString());
            if (!onlyLinks) {
                shown.append(shownLine);
                if (lineEnd < source.length()) {
                    shown.append('\n');
                }
            }
            lineStart = lineEnd + 1;
        }
        text = shown.toString();
    }

    static Choices parse(String source) {
        return new Choices(source);
    }

    int size() {
        return targets.size();
    }

    String caption(int i) {
        return (String) captions.elementAt(i);
    }

    /** The chapter id the i-th choice leads to, in the index's form. */
    String target(int i) {
        return Text.toChapterId(rawTarget(i));
    }

    /** The i-th target as the author wrote it, trimmed. */
    String rawTarget(int i) {
        return (String) targets.elementAt(i);
    }

    /**
     * Collects the links of one line and returns the line with each link
     * replaced by its caption; plain gets the text outside the links.
     */
    private String takeLinks(String line, StringBuffer plain) {
        StringBuffer shown = new StringBuffer(line.length());
        int from = 0;
        while (true) {
            int open = line.indexOf(OPEN, from);
            int close = open < 0 ? -1 : line.indexOf(CLOSE, open + OPEN.length());
            int plainEnd = close < 0 ? line.length() : open;
            String before = line.substring(from, plainEnd);
            shown.append(before);
            plain.append(before);
            if (close < 0) {
                return shown.toString();
            }
            String markup = line.substring(open, close + CLOSE.length());
            if (addLink(line.substring(open + OPEN.length(), close))) {
                shown.append(caption(size() - 1));
            } else {
                // Names no target: not a link, the markup is plain text.
                shown.append(markup);
                plain.append(markup);
            }
            from = close + CLOSE.length();
        }
    }

    /** Returns false when the markup names no target, so it stays as text. */
    private boolean addLink(String inner) {
        int arrow = lastIndexOf(inner, ARROW);
        String target = (arrow < 0 ? inner : inner.substring(arrow + ARROW.length())).trim();
        String caption = arrow < 0 ? target : inner.substring(0, arrow).trim();
        if (target.length() == 0) {
            return false;
        }
        captions.addElement(caption.length() == 0 ? target : caption);
        targets.addElement(target);
        return true;
    }

    // CLDC's String has no lastIndexOf(String). Targets are file names and
    // cannot hold "->", so the last arrow ends the caption.
    private static int lastIndexOf(String s, String part) {
        int found = -1;
        int at = s.indexOf(part);
        while (at >= 0) {
            found = at;
            at = s.indexOf(part, at + 1);
        }
        return found;
    }
}
