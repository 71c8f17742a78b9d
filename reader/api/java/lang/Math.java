package java.lang;

public final class Math {
    private Math() {}

    public static native int min(int a, int b);
}
