package javax.microedition.rms;

public class RecordStore {
    private RecordStore() {}

    public static native RecordStore openRecordStore(String recordStoreName,
            boolean createIfNecessary)
            throws RecordStoreException, RecordStoreFullException, RecordStoreNotFoundException;

    public static native void deleteRecordStore(String recordStoreName)
            throws RecordStoreException, RecordStoreNotFoundException;

    public native void closeRecordStore() throws RecordStoreNotOpenException, RecordStoreException;

    public native int getNumRecords() throws RecordStoreNotOpenException;

    public native int addRecord(byte[] data, int offset, int numBytes)
            throws RecordStoreNotOpenException, RecordStoreException, RecordStoreFullException;

    public native byte[] getRecord(int recordId)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException;

    public native void setRecord(int recordId, byte[] newData, int offset, int numBytes)
            throws RecordStoreNotOpenException, InvalidRecordIDException, RecordStoreException,
                   RecordStoreFullException;
}
