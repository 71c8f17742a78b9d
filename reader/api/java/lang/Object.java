package java.lang;

/*
 * The API the reader is compiled against: the part of CLDC 1.1 and MIDP 2.0
 * that it uses, signatures only. Nothing here runs; compiling against these
 * classes alone keeps anything the phones lack out of the reader.
 */
public class Object {
    public Object() {}

    public final native Class getClass();

    public native int hashCode();

    public native boolean equals(Object other);

    public native String toString();
}
