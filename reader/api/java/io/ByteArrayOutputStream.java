package java.io;

public class ByteArrayOutputStream extends OutputStream {
    public ByteArrayOutputStream() {}

    public native void write(int b);

    public native void write(byte[] b, int off, int len);

    public native byte[] toByteArray();

    public native int size();
}
