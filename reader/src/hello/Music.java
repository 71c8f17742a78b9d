package hello;

import java.io.InputStream;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;

/**
 * The book's background music, /bg.mid or else /bg.wav, played in a loop.
 * A phone without the file, without media support or without the memory
 * for it simply stays silent.
 */
final class Music {
    private static final int FOREVER = -1;
    private static final String MIDI = "audio/midi";
    private static final String WAVE = "audio/x-wav";

    private Player player;
    private boolean on;

    /** Returns null when the package holds no music the phone can play. */
    static Music open(Resources resources) {
        Player player = createPlayer(resources, "/bg.mid", MIDI);
        if (player == null) {
            player = createPlayer(resources, "/bg.wav", WAVE);
        }
        if (player == null) {
            return null;
        }
        Music music = new Music();
        music.player = player;
        return music;
    }

    private static Player createPlayer(Resources resources, String path, String namedType) {
        String type = contentType(resources, path, namedType);
        InputStream in = type == null ? null : resources.open(path);
        if (in == null) {
            return null;
        }
        Player player = null;
        try {
            player = Manager.createPlayer(in, type);
            player.realize();
            player.prefetch();
            player.setLoopCount(FOREVER);
            return player;
        } catch (Throwable e) {
            // Half made, a player may hold the memory the book needs.
            if (player != null) {
                close(player);
            } else {
                Resources.close(in);
            }
            return null;
        }
    }

    /**
     * The packager names the file after the letter case of ".mid" in the
     * author's file name, so THEME.MID arrives as bg.wav: the file's first
     * bytes tell what it really is. Returns null when the file is missing.
     */
    private static String contentType(Resources resources, String path, String namedType) {
        byte[] head = resources.readStart(path, 4);
        if (head == null) {
            return null;
        }
        if (startsWith(head, "MThd")) {
            return MIDI;
        }
        if (startsWith(head, "RIFF")) {
            return WAVE;
        }
        return namedType;
    }

    private static boolean startsWith(byte[] head, String magic) {
        if (head.length < magic.length()) {
            return false;
        }
        for (int i = 0; i < magic.length(); i++) {
            if (head[i] != magic.charAt(i)) {
                return false;
            }
        }
        return true;
    }

    boolean isOn() {
        return on;
    }

    void play() {
        try {
            player.start();
            on = true;
        } catch (Throwable e) {
            on = false;
        }
    }

    void toggle() {
        if (on) {
            pause();
            on = false;
        } else {
            play();
        }
    }

    /** Silences the player but remembers whether the reader wants music. */
    void pause() {
        try {
            player.stop();
        } catch (Throwable e) {
            // A player that cannot stop is left as it is.
        }
    }

    void resume() {
        if (on) {
            play();
        }
    }

    void close() {
        close(player);
    }

    private static void close(Player player) {
        try {
            player.close();
        } catch (Throwable e) {
            // Nothing to report to: the player is given up either way.
        }
    }
}
