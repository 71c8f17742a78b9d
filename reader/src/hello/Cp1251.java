package hello;

/**
 * Decodes Windows-1251 text. Phones carry no such code page, and the book's
 * files are written in it.
 */
public final class Cp1251 {
    // Bytes 0x80 to 0xBF in order. 0x98 is unassigned and shows as '?'.
    // Below 0x80 is ASCII; 0xC0 to 0xFF are the letters U+0410 to U+044F.
    private static final String HIGH_HALF =
            "\u0402\u0403\u201A\u0453\u201E\u2026\u2020\u2021\u20AC\u2030\u0409\u2039\u040A\u040C\u040B\u040F"
            + "\u0452\u2018\u2019\u201C\u201D\u2022\u2013\u2014?\u2122\u0459\u203A\u045A\u045C\u045B\u045F"
            + "\u00A0\u040E\u045E\u0408\u00A4\u0490\u00A6\u00A7\u0401\u00A9\u0404\u00AB\u00AC\u00AD\u00AE\u0407"
            + "\u00B0\u00B1\u0406\u0456\u0491\u00B5\u00B6\u00B7\u0451\u2116\u0454\u00BB\u0458\u0405\u0455\u0457";

    private Cp1251() {}

    public static String decode(byte[] bytes, int offset, int length) {
        char[] chars = new char[length];
        for (int i = 0; i < length; i++) {
            chars[i] = decode(bytes[offset + i]);
        }
        return new String(chars);
    }

    static char decode(byte b) {
        int code = b & 0xFF;
        if (code < 0x80) {
            return (char) code;
        }
        if (code >= 0xC0) {
            return (char) (0x0410 + code - 0xC0);
        }
        return HIGH_HALF.charAt(code - 0x80);
    }
}
