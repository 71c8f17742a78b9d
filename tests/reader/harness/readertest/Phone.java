package readertest;

import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.Heap;
import javax.microedition.midlet.Lifecycle;
import javax.microedition.midlet.MIDlet;

/**
 * A headless phone running the real reader classes. The classes and the
 * files come from a package: either one .jar, or the template's classes
 * with the files of a package folder.
 */
final class Phone implements AutoCloseable {
    static final String NEXT = "Далее";
    static final String CHOOSE = "Выбрать";
    static final String RESTART = "Сначала";
    static final String CONTINUE = "Продолжить";
    static final String MUSIC = "Музыка";
    static final String EXIT = "Выход";

    private final URLClassLoader loader;
    private final Map<String, String> attributes;
    private MIDlet midlet;
    private Display display;

    private Phone(List<URL> classPath, Path descriptorJar) throws IOException {
        // The parent holds the headless API and nothing of the package.
        loader = new PhoneClassLoader(classPath.toArray(new URL[0]), Phone.class.getClassLoader());
        attributes = manifest(descriptorJar);
    }

    static Phone overJar(Path jar) throws IOException {
        return new Phone(List.of(jar.toUri().toURL()), jar);
    }

    /** A package whose files in front take the place of the package's own. */
    static Phone overJarWith(Path front, Path jar) throws IOException {
        return new Phone(List.of(front.toUri().toURL(), jar.toUri().toURL()), jar);
    }

    static Phone overFolder(Path folder, Path template) throws IOException {
        return new Phone(List.of(folder.toUri().toURL(), template.toUri().toURL()), template);
    }

    /**
     * Loads the application's classes onto the phone's heap, which may be
     * full, and opens the package's files there: "resource /bg.wav".
     */
    private static final class PhoneClassLoader extends URLClassLoader {
        PhoneClassLoader(URL[] urls, ClassLoader parent) {
            super(urls, parent);
        }

        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            Heap.take("class " + name);
            return super.findClass(name);
        }

        @Override
        public InputStream getResourceAsStream(String name) {
            Heap.take("resource /" + name);
            return super.getResourceAsStream(name);
        }
    }

    private static Map<String, String> manifest(Path jar) throws IOException {
        Map<String, String> result = new HashMap<>();
        try (JarFile file = new JarFile(jar.toFile())) {
            Attributes main = file.getManifest().getMainAttributes();
            main.forEach((key, value) -> result.put(key.toString(), value.toString()));
        }
        return result;
    }

    /** Starts the MIDlet that the manifest's MIDlet-1 names. */
    Phone start() throws Exception {
        String[] midlet1 = attributes.get("MIDlet-1").split(",");
        String className = midlet1[midlet1.length - 1].trim();
        MIDlet.setNextProperties(attributes);
        midlet = (MIDlet) loader.loadClass(className).getConstructor().newInstance();
        display = Display.getDisplay(midlet);
        Lifecycle.start(midlet);
        return this;
    }

    void pause() {
        Lifecycle.pause(midlet);
    }

    void resume() throws Exception {
        Lifecycle.start(midlet);
    }

    /** The phone closes the application, e.g. for a call or a flat battery. */
    void destroy() throws Exception {
        Lifecycle.destroy(midlet);
    }

    Form screen() {
        Displayable current = display.getCurrent();
        Check.that(current instanceof Form, "the current screen is no form: " + current);
        return (Form) current;
    }

    List<Displayable> shownScreens() {
        return display.shown();
    }

    String title() {
        return screen().getTitle();
    }

    /** The texts of the screen, one per text item. */
    String text() {
        StringBuilder text = new StringBuilder();
        for (Item item : items()) {
            if (item instanceof StringItem) {
                if (text.length() > 0) {
                    text.append('\n');
                }
                text.append(((StringItem) item).getText());
            }
        }
        return text.toString();
    }

    Image picture() {
        for (Item item : items()) {
            if (item instanceof ImageItem) {
                return ((ImageItem) item).getImage();
            }
        }
        return null;
    }

    List<String> commands() {
        return screen().commandLabels();
    }

    /** The commands in the order the reader added them, each with its type: "Выход exit". */
    List<String> typedCommands() {
        List<String> typed = new ArrayList<>();
        for (Command command : screen().commands()) {
            typed.add(command.getLabel() + " " + typeName(command.getCommandType()));
        }
        return typed;
    }

    static String typeName(int commandType) {
        return switch (commandType) {
            case Command.SCREEN -> "screen";
            case Command.BACK -> "back";
            case Command.CANCEL -> "cancel";
            case Command.OK -> "ok";
            case Command.HELP -> "help";
            case Command.STOP -> "stop";
            case Command.EXIT -> "exit";
            case Command.ITEM -> "item";
            default -> "type " + commandType;
        };
    }

    /** The choice list's fit policy; -1 when the screen has no list. */
    int choiceFitPolicy() {
        ChoiceGroup list = choiceList();
        return list == null ? -1 : list.getFitPolicy();
    }

    List<String> choices() {
        ChoiceGroup list = choiceList();
        return list == null ? List.of() : list.strings();
    }

    void press(String label) {
        screen().fire(label);
    }

    /**
     * Picks the choice with this caption and presses "Выбрать". The caption
     * is as shown or as written, without the reader's line breaks.
     */
    void choose(String caption) {
        choose(caption, CHOOSE);
    }

    /** The same in a book whose choose command reads chooseWord. */
    void choose(String caption, String chooseWord) {
        ChoiceGroup list = choiceList();
        Check.that(list != null, "no choices on this screen");
        int index = list.strings().indexOf(caption);
        for (int i = 0; index < 0 && i < list.size(); i++) {
            if (list.getString(i).replace("\n", "").equals(caption)) {
                index = i;
            }
        }
        Check.that(index >= 0, "no choice \"" + caption + "\" in " + list.strings());
        list.setSelectedIndex(index, true);
        press(chooseWord);
    }

    List<String> alerts() {
        List<String> texts = new ArrayList<>();
        for (Alert alert : display.alerts()) {
            texts.add(alert.getString());
        }
        return texts;
    }

    boolean exited() {
        return midlet.isDestroyed();
    }

    /** Reaches into the reader for one of its static helpers. */
    Class<?> readerClass(String name) throws ClassNotFoundException {
        return loader.loadClass(name);
    }

    private List<Item> items() {
        Form form = screen();
        List<Item> items = new ArrayList<>();
        for (int i = 0; i < form.size(); i++) {
            items.add(form.get(i));
        }
        return items;
    }

    private ChoiceGroup choiceList() {
        for (Item item : items()) {
            if (item instanceof ChoiceGroup) {
                return (ChoiceGroup) item;
            }
        }
        return null;
    }

    @Override
    public void close() throws IOException {
        loader.close();
    }
}
