package java.lang;

public final class String {
    public String(char[] value) {}

    public native int length();

    public native char charAt(int index);

    public native String substring(int beginIndex);

    public native String substring(int beginIndex, int endIndex);

    public native int indexOf(int ch);

    public native int indexOf(int ch, int fromIndex);

    public native int indexOf(String str);

    public native int indexOf(String str, int fromIndex);

    public native boolean startsWith(String prefix);

    public native String replace(char oldChar, char newChar);

    public native String trim();

    public native boolean equals(Object other);
}
