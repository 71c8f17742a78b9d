package hello;

/** Decodes UTF-8, which not every phone's String does. */
final class Utf8 {
    private Utf8() {}

    /** A malformed byte shows as '?'; a character past U+FFFF as its surrogate pair. */
    static String decode(byte[] bytes, int offset, int length) {
        StringBuffer out = new StringBuffer(length);
        int end = offset + length;
        int i = offset;
        while (i < end) {
            int lead = bytes[i] & 0xFF;
            int more = lead < 0x80 ? 0
                    : lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            if (more < 0 || i + more >= end) {
                out.append('?');
                i++;
                continue;
            }
            int code = more == 0 ? lead : lead & (0x3F >> more);
            boolean whole = true;
            for (int k = 1; k <= more; k++) {
                int next = bytes[i + k] & 0xFF;
                if ((next & 0xC0) != 0x80) {
                    whole = false;
                    break;
                }
                code = (code << 6) | (next & 0x3F);
            }
            if (!whole) {
                out.append('?');
                i++;
                continue;
            }
            i += more + 1;
            if (code >= 0x10000) {
                code -= 0x10000;
                out.append((char) (0xD800 + (code >> 10)));
                out.append((char) (0xDC00 + (code & 0x3FF)));
            } else {
                out.append((char) code);
            }
        }
        return out.toString();
    }
}
