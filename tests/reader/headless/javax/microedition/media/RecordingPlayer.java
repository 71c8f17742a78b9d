package javax.microedition.media;

import javax.microedition.midlet.Heap;

/** A player that keeps MIDP's state rules and records what it was asked. */
public final class RecordingPlayer implements Player {
    public final String type;
    public final byte[] data;
    private int state = UNREALIZED;
    private int loopCount = 1;
    private boolean holdsHeap;

    RecordingPlayer(String type, byte[] data, boolean runsOutOfMemory) {
        this.type = type;
        this.data = data;
        this.holdsHeap = runsOutOfMemory;
    }

    public void realize() {
        requireOpen();
        if (state == UNREALIZED) {
            state = REALIZED;
        }
    }

    public void prefetch() {
        realize();
        if (holdsHeap) {
            Heap.fill();
            throw new OutOfMemoryError("the player's buffers fill the heap");
        }
        if (state == REALIZED) {
            state = PREFETCHED;
        }
    }

    public void start() {
        prefetch();
        state = STARTED;
    }

    public void stop() {
        requireOpen();
        if (state == STARTED) {
            state = PREFETCHED;
        }
    }

    public void deallocate() {
        requireOpen();
        state = REALIZED;
    }

    public void close() {
        state = CLOSED;
        if (holdsHeap) {
            holdsHeap = false;
            Heap.free();
        }
    }

    public void setLoopCount(int count) {
        requireOpen();
        if (count == 0) {
            throw new IllegalArgumentException("loop count 0");
        }
        if (state == STARTED) {
            throw new IllegalStateException("player started");
        }
        loopCount = count;
    }

    public int getState() {
        return state;
    }

    public int loopCount() {
        return loopCount;
    }

    public Control getControl(String controlType) {
        return null;
    }

    public Control[] getControls() {
        return new Control[0];
    }

    private void requireOpen() {
        if (state == CLOSED) {
            throw new IllegalStateException("player closed");
        }
    }
}
