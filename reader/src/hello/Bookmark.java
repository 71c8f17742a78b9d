package hello;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import javax.microedition.rms.RecordStore;

/**
 * The reading position kept on the phone between runs: the id of the last
 * chapter opened, as the only record of a record store of its own.
 */
final class Bookmark {
    private static final String STORE = "position";
    private static final int RECORD = 1;

    private Bookmark() {}

    /** Returns null when nothing is saved or the store cannot be read. */
    static String load() {
        RecordStore store = null;
        try {
            store = RecordStore.openRecordStore(STORE, false);
            byte[] record = store.getRecord(RECORD);
            return new DataInputStream(new ByteArrayInputStream(record)).readUTF();
        } catch (Throwable e) {
            return null;
        } finally {
            close(store);
        }
    }

    /** A failure only means the next run starts from the beginning. */
    static void save(String id) {
        RecordStore store = null;
        try {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            new DataOutputStream(bytes).writeUTF(id);
            byte[] record = bytes.toByteArray();
            store = RecordStore.openRecordStore(STORE, true);
            if (store.getNumRecords() == 0) {
                store.addRecord(record, 0, record.length);
            } else {
                store.setRecord(RECORD, record, 0, record.length);
            }
        } catch (Throwable e) {
            // See above.
        } finally {
            close(store);
        }
    }

    static void clear() {
        try {
            RecordStore.deleteRecordStore(STORE);
        } catch (Throwable e) {
            // Nothing saved, nothing to clear.
        }
    }

    private static void close(RecordStore store) {
        if (store == null) {
            return;
        }
        try {
            store.closeRecordStore();
        } catch (Throwable e) {
            // The store was opened by us; a failed close loses nothing.
        }
    }
}
