package hello;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.StringItem;

/**
 * Builds the reader's screens, in the package's words (Words); every screen
 * can leave the application, its exit command added last.
 */
final class Screens {

    private static final int ALERT_MILLIS = 3000;
    /**
     * A caption line of at most this many characters fits a 240-pixel list
     * beside its radio mark; a phone that ignores the wrap policy cuts the
     * rest of a line.
     */
    static final int CAPTION_LINE = 16;
    private static final int PICTURE_LAYOUT = ImageItem.LAYOUT_CENTER | ImageItem.LAYOUT_NEWLINE_AFTER;

    private final String title;
    private final Words words;
    private final CommandListener listener;
    private final boolean withMusic;

    Screens(String title, Words words, CommandListener listener, boolean withMusic) {
        this.title = title;
        this.words = words;
        this.listener = listener;
        this.withMusic = withMusic;
    }

    /** A chapter: its picture and text, then its choices or the way on. */
    Form chapter(Image picture, String text, ChoiceGroup choices) {
        Form form = new Form(title);
        if (picture != null) {
            form.append(new ImageItem(null, picture, PICTURE_LAYOUT, null));
        }
        appendText(form, text);
        if (choices != null) {
            form.append(choices);
            form.addCommand(words.chooseCommand);
        } else {
            form.addCommand(words.nextCommand);
        }
        return finish(form);
    }

    ChoiceGroup choiceList(Choices choices) {
        ChoiceGroup list = new ChoiceGroup(null, Choice.EXCLUSIVE);
        list.setFitPolicy(Choice.TEXT_WRAP_ON);
        for (int i = 0; i < choices.size(); i++) {
            list.append(Text.breakAtWords(choices.caption(i), CAPTION_LINE), null);
        }
        return list;
    }

    Form end() {
        Form form = new Form(title);
        appendText(form, words.end);
        form.addCommand(words.restartCommand);
        return finish(form);
    }

    Form resume() {
        Form form = new Form(title);
        appendText(form, words.resume);
        form.addCommand(words.continueCommand);
        form.addCommand(words.restartCommand);
        return finish(form);
    }

    /** Shown when there is nothing to read and no screen to go back to. */
    Form problem(String message) {
        Form form = new Form(title);
        appendText(form, message);
        return finish(form);
    }

    Alert alert(String message) {
        Alert alert = new Alert(title, message, null, AlertType.WARNING);
        alert.setTimeout(ALERT_MILLIS);
        return alert;
    }

    /** After the screen's own commands: music, then exit last. */
    private Form finish(Form form) {
        if (withMusic) {
            form.addCommand(words.musicCommand);
        }
        form.addCommand(words.exitCommand);
        form.setCommandListener(listener);
        return form;
    }

    private static void appendText(Form form, String text) {
        String shown = Text.trimEnd(Text.stripCarriageReturns(text));
        if (shown.length() > 0) {
            form.append(new StringItem(null, shown));
        }
    }
}
