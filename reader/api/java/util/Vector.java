package java.util;

public class Vector {
    public Vector() {}

    public Vector(int initialCapacity) {}

    public native int size();

    public native boolean isEmpty();

    public native boolean contains(Object elem);

    public native Object elementAt(int index);

    public native void addElement(Object obj);
}
