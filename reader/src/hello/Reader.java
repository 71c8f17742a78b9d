package hello;

import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;

/**
 * Leads the reader through the book: opens chapters, follows the next link and the
 * choices, and keeps the reading position. A chapter that cannot be shown
 * gets a short alert and the reader stays where it is.
 *
 * Writing the record store is slow and wears the phone's flash, so the
 * position is saved every few pages and whenever the application is paused
 * or closed, not on every page turn.
 */
final class Reader implements CommandListener {
    private final MainMidlet midlet;
    private final Display display;
    private final Resources resources;
    private Screens screens;
    private Words words = new Words();
    private Book book;
    private Music music;

    private Displayable screen;
    private Chapter chapter;
    private Choices choices;
    private ChoiceGroup choiceList;
    private String savedId;
    /** The chapter on the screen; null on any other screen. */
    private String position;
    private int unsavedPages;

    static final int PAGES_BETWEEN_SAVES = 5;

    Reader(MainMidlet midlet) {
        this.midlet = midlet;
        this.display = Display.getDisplay(midlet);
        this.resources = new Resources(midlet);
    }

    void start() {
        String title = midlet.getAppProperty("MIDlet-Name");
        Form cannotOpen = null;
        try {
            // Made before anything else that can run out of memory: once
            // something has, the handler cannot count on room for a class or
            // a form of its own. Made again in the package's words once
            // they are read.
            cannotOpen = cannotOpenScreen(title);
            words = Words.read(resources);
            if (words.title != null) {
                title = words.title;
            }
            cannotOpen = cannotOpenScreen(title);
            begin(title);
        } catch (Throwable e) {
            // Out of memory or a phone's odd refusal: say so rather than
            // leave a blank screen; the first screen built may be the culprit.
            book = null; // gives its memory back
            chapter = null;
            choices = null;
            choiceList = null;
            silence();
            // When making the screen itself failed, what failed is garbage
            // by now and a second try may find the room.
            show(cannotOpen != null ? cannotOpen : cannotOpenScreen(title));
        }
    }

    private Form cannotOpenScreen(String title) {
        return new Screens(title, words, this, false).problem(words.cannotOpen);
    }

    private void begin(String title) {
        startMusic();
        screens = new Screens(title, words, this, music != null);
        book = Book.open(resources);
        if (book == null) {
            show(screens.problem(words.noBook));
            return;
        }
        savedId = Bookmark.load();
        if (savedId != null && book.contains(savedId) && !savedId.equals(book.firstId())) {
            show(screens.resume());
        } else {
            openFirst();
        }
    }

    /**
     * Music is a nicety: whatever goes wrong while finding, opening or
     * starting it, memory running out included, leaves the book silent.
     */
    private void startMusic() {
        try {
            music = Music.open(resources);
            if (music != null) {
                music.play();
            }
        } catch (Throwable e) {
            silence();
        }
    }

    private void silence() {
        if (music != null) {
            music.close();
            music = null;
        }
    }

    void pause() {
        savePosition();
        if (music != null) {
            music.pause();
        }
    }

    void resume() {
        if (music != null) {
            music.resume();
        }
    }

    void stop() {
        savePosition();
        if (music != null) {
            music.close();
        }
    }

    public void commandAction(Command command, Displayable shown) {
        try {
            perform(command);
        } catch (Throwable e) {
            // Whatever went wrong, the reader keeps its current screen.
            alert(words.commandFailed);
        }
    }

    private void perform(Command command) {
        if (command == words.exitCommand) {
            midlet.exit();
        } else if (command == words.musicCommand) {
            music.toggle();
        } else if (command == words.nextCommand) {
            follow(chapter.next, Text.asWritten(chapter.next));
        } else if (command == words.chooseCommand) {
            int picked = choiceList.getSelectedIndex();
            if (picked >= 0) {
                follow(choices.target(picked), choices.rawTarget(picked));
            }
        } else if (command == words.continueCommand) {
            open(savedId, Text.asWritten(savedId));
        } else if (command == words.restartCommand) {
            openFirst();
        }
    }

    /** Next or a choice: the end marker ends the book unless a chapter has its name. */
    private void follow(String next, String written) {
        if (Text.isEndMarker(next) && !(book.contains(next) && book.lists(next))) {
            chapter = null;
            position = null;
            unsavedPages = 0;
            Bookmark.clear();
            show(screens.end());
        } else {
            open(next, written);
        }
    }

    private void openFirst() {
        open(book.firstId(), Text.asWritten(book.firstId()));
    }

    /** written is the id as the author wrote it, for the alert. */
    private void open(String id, String written) {
        if (!book.contains(id)) {
            alert(words.noChapter + written);
            return;
        }
        Chapter loaded = book.chapter(id);
        if (loaded == null) {
            // The index matched a hash only: another id may share it.
            alert((book.lists(id) ? words.unreadableChapter : words.noChapter) + written);
            return;
        }
        present(loaded);
        position = id;
        if (++unsavedPages >= PAGES_BETWEEN_SAVES) {
            savePosition();
        }
    }

    private void savePosition() {
        if (position != null && unsavedPages > 0) {
            Bookmark.save(position);
            unsavedPages = 0;
        }
    }

    private void present(Chapter loaded) {
        Choices offered = loaded.question ? Choices.parse(loaded.text) : null;
        if (offered != null && offered.size() == 0) {
            offered = null; // a question without links reads like a text chapter
        }
        ChoiceGroup list = offered == null ? null : screens.choiceList(offered);
        String text = offered == null ? loaded.text : offered.text;
        show(screens.chapter(picture(loaded), text, list));
        chapter = loaded;
        choices = offered;
        choiceList = list;
    }

    /** A picture that is missing or that the phone cannot read is left out. */
    private Image picture(Chapter loaded) {
        if (!loaded.hasPicture()) {
            return null;
        }
        byte[] data = resources.read(loaded.splash);
        if (data == null) {
            return null;
        }
        try {
            return Image.createImage(data, 0, data.length);
        } catch (Throwable e) {
            return null;
        }
    }

    private void show(Displayable next) {
        screen = next;
        display.setCurrent(next);
    }

    private void alert(String message) {
        if (screen == null) {
            show(screens.problem(message)); // nothing to stay on yet
        } else {
            display.setCurrent(screens.alert(message), screen);
        }
    }
}
