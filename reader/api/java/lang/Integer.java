package java.lang;

public final class Integer {
    public static final int MAX_VALUE = 0x7fffffff;

    private Integer() {}
}
