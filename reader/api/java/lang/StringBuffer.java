package java.lang;

public final class StringBuffer {
    public StringBuffer() {}

    public StringBuffer(int length) {}

    public StringBuffer(String str) {}

    public native StringBuffer append(String str);

    public native StringBuffer append(char c);

    public native String toString();
}
