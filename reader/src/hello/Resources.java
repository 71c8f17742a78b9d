package hello;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;

/** The files of the package, read from the application's own archive. */
final class Resources {
    private final Class owner;

    Resources(Object ownerInArchive) {
        owner = ownerInArchive.getClass();
    }

    /** Returns null when the file is missing. */
    InputStream open(String path) {
        try {
            return owner.getResourceAsStream(path);
        } catch (Exception e) {
            // Some phones throw for names they cannot look up.
            return null;
        }
    }

    /** Returns null when the file is missing or cannot be read. */
    byte[] read(String path) {
        return readStart(path, Integer.MAX_VALUE);
    }

    /** Up to limit bytes from the start of the file; null as for read. */
    byte[] readStart(String path, int limit) {
        InputStream in = open(path);
        if (in == null) {
            return null;
        }
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[1024];
            while (out.size() < limit) {
                int n = in.read(buffer, 0, Math.min(buffer.length, limit - out.size()));
                if (n < 0) {
                    break;
                }
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        } catch (IOException e) {
            return null;
        } finally {
            close(in);
        }
    }

    static void close(InputStream in) {
        try {
            in.close();
        } catch (IOException e) {
            // Nothing left to do with a stream we are done with.
        }
    }
}
