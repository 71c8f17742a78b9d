package javax.microedition.media;

import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;

/** Headless media: records the players made; a test can make it refuse. */
public final class Manager {
    private static final List<RecordingPlayer> players = new ArrayList<>();
    private static boolean refusing;
    private static boolean nextHoldsHeap;

    private Manager() {}

    public static Player createPlayer(InputStream stream, String type)
            throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException("no stream");
        }
        if (refusing) {
            throw new MediaException("no media support");
        }
        RecordingPlayer player = new RecordingPlayer(type, stream.readAllBytes(), nextHoldsHeap);
        nextHoldsHeap = false;
        players.add(player);
        return player;
    }

    public static void reset(boolean refuse) {
        players.clear();
        refusing = refuse;
        nextHoldsHeap = false;
    }

    /**
     * The next player made runs out of memory while it prefetches and
     * keeps the heap full until it is closed, as a phone's half-made
     * player holds its native buffers.
     */
    public static void runOutOfMemoryInNextPlayer() {
        nextHoldsHeap = true;
    }

    public static List<RecordingPlayer> players() {
        return players;
    }
}
