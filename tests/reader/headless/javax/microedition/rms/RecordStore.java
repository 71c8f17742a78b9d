package javax.microedition.rms;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Headless record stores, kept in memory across MIDlet runs until a test
 * resets them, as a phone keeps them across application starts.
 */
public class RecordStore {
    private static final Map<String, List<byte[]>> stores = new HashMap<>();

    private final List<byte[]> records;
    private boolean open = true;

    private RecordStore(List<byte[]> records) {
        this.records = records;
    }

    public static void resetAll() {
        stores.clear();
    }

    public static RecordStore openRecordStore(String recordStoreName, boolean createIfNecessary)
            throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException {
        List<byte[]> records = stores.get(recordStoreName);
        if (records == null) {
            if (!createIfNecessary) {
                throw new RecordStoreNotFoundException(recordStoreName);
            }
            records = new ArrayList<>();
            stores.put(recordStoreName, records);
        }
        return new RecordStore(records);
    }

    public static void deleteRecordStore(String recordStoreName)
            throws RecordStoreException, RecordStoreNotFoundException {
        if (stores.remove(recordStoreName) == null) {
            throw new RecordStoreNotFoundException(recordStoreName);
        }
    }

    public void closeRecordStore() throws RecordStoreNotOpenException, RecordStoreException {
        requireOpen();
        open = false;
    }

    public int getNumRecords() throws RecordStoreNotOpenException {
        requireOpen();
        int count = 0;
        for (byte[] r : records) {
            if (r != null) {
                count++;
            }
        }
        return count;
    }

    /** Record ids start at 1 and are never reused. */
    public int addRecord(byte[] data, int offset, int numBytes)
            throws RecordStoreNotOpenException, RecordStoreException, RecordStoreFullException {
        requireOpen();
        records.add(copy(data, offset, numBytes));
        return records.size();
    }

    public byte[] getRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException {
        requireOpen();
        byte[] record = find(recordId);
        return record.clone();
    }

    public void setRecord(int recordId, byte[] newData, int offset, int numBytes)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException,
                   RecordStoreFullException {
        requireOpen();
        find(recordId);
        records.set(recordId - 1, copy(newData, offset, numBytes));
    }

    private byte[] find(int recordId) throws InvalidRecordIDException {
        if (recordId < 1 || recordId > records.size() || records.get(recordId - 1) == null) {
            throw new InvalidRecordIDException("record " + recordId);
        }
        return records.get(recordId - 1);
    }

    private void requireOpen() throws RecordStoreNotOpenException {
        if (!open) {
            throw new RecordStoreNotOpenException();
        }
    }

    private static byte[] copy(byte[] data, int offset, int numBytes) {
        byte[] record = new byte[numBytes];
        System.arraycopy(data, offset, record, 0, numBytes);
        return record;
    }
}
