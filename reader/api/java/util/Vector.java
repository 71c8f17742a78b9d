package java.util;

public class Vector {
    public Vector() {}

    public native int size();

    public native boolean isEmpty();

    public native boolean contains(Object elem);

    public native Object elementAt(int index);

    public native void addElement(Object obj);
}
