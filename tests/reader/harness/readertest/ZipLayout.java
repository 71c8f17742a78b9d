package readertest;

import static readertest.Check.that;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Reads an archive front to back by its local headers, as phones do, and
 * fails on what they cannot follow: data descriptors and ZIP64.
 */
final class ZipLayout {
    private static final int LOCAL_HEADER = 0x04034b50;
    private static final int DATA_DESCRIPTOR_FLAG = 1 << 3;
    private static final int ZIP64_EXTRA = 0x0001;

    private ZipLayout() {}

    /** The entry names in the order their local headers stand. */
    static List<String> entriesFrontToBack(Path archive) throws IOException {
        ByteBuffer zip = ByteBuffer.wrap(Files.readAllBytes(archive)).order(ByteOrder.LITTLE_ENDIAN);
        List<String> names = new ArrayList<>();
        int at = 0;
        while (at + 30 <= zip.limit() && zip.getInt(at) == LOCAL_HEADER) {
            int flags = zip.getShort(at + 6) & 0xFFFF;
            long packed = zip.getInt(at + 18) & 0xFFFFFFFFL;
            int nameLength = zip.getShort(at + 26) & 0xFFFF;
            int extraLength = zip.getShort(at + 28) & 0xFFFF;
            String name = new String(zip.array(), at + 30, nameLength, StandardCharsets.UTF_8);
            names.add(name);
            that((flags & DATA_DESCRIPTOR_FLAG) == 0, name + ": sizes in a data descriptor");
            that(packed != 0xFFFFFFFFL, name + ": ZIP64 size");
            that(!hasExtra(zip, at + 30 + nameLength, extraLength, ZIP64_EXTRA),
                    name + ": ZIP64 extra field");
            at += 30 + nameLength + extraLength + (int) packed;
        }
        that(!names.isEmpty(), "no local header at the start");
        return names;
    }

    private static boolean hasExtra(ByteBuffer zip, int at, int length, int id) {
        for (int p = at; p + 4 <= at + length; p += 4 + (zip.getShort(p + 2) & 0xFFFF)) {
            if ((zip.getShort(p) & 0xFFFF) == id) {
                return true;
            }
        }
        return false;
    }
}
