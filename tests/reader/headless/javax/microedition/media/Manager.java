package javax.microedition.media;

import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;

/** Headless media: records the players made; a test can make it refuse. */
public final class Manager {
    private static final List<RecordingPlayer> players = new ArrayList<>();
    private static boolean refusing;

    private Manager() {}

    public static Player createPlayer(InputStream stream, String type)
            throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException("no stream");
        }
        if (refusing) {
            throw new MediaException("no media support");
        }
        RecordingPlayer player = new RecordingPlayer(type, stream.readAllBytes());
        players.add(player);
        return player;
    }

    public static void reset(boolean refuse) {
        players.clear();
        refusing = refuse;
    }

    public static List<RecordingPlayer> players() {
        return players;
    }
}
