package readertest;

import static readertest.Check.equal;

import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The reader's words: its built-in ones are the "ru" column of the tool's
 * words table, and a package made of a book written in English, titled in
 * Russian, reads in English under that title.
 *
 * Usage: WordsBookWalk QUILLET.jar reader_words.tsv PACKAGE.jar
 */
public final class WordsBookWalk {
    /** The table's keys and the reader's fields that hold them. */
    private static final String[][] FIELDS = {
        {"next", "next"}, {"choose", "choose"}, {"continue", "resumeCommand"},
        {"restart", "restart"}, {"music", "music"}, {"exit", "exit"}, {"end", "end"},
        {"resume", "resume"}, {"no_chapter", "noChapter"},
        {"unreadable_chapter", "unreadableChapter"}, {"no_book", "noBook"},
        {"cannot_open", "cannotOpen"}, {"command_failed", "commandFailed"},
    };

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        Map<String, String[]> table = table(Path.of(args[1]));
        check.test("the reader's own words are the table's Russian ones", () -> {
            try (URLClassLoader loader = new URLClassLoader(
                    new URL[] {Path.of(args[0]).toUri().toURL()},
                    WordsBookWalk.class.getClassLoader())) {
                Class<?> words = loader.loadClass("hello.Words");
                Constructor<?> make = words.getDeclaredConstructor();
                make.setAccessible(true);
                Object builtIn = make.newInstance();
                for (String[] field : FIELDS) {
                    Field f = words.getDeclaredField(field[1]);
                    f.setAccessible(true);
                    equal(table.get(field[0])[0], f.get(builtIn), field[0]);
                }
            }
        });
        check.test("an English book titled in Russian reads in English under its title", () -> {
            String[] en = {table.get("next")[1], table.get("exit")[1], table.get("end")[1],
                table.get("restart")[1], table.get("no_chapter")[1], table.get("choose")[1]};
            try (Phone phone = Phone.overJar(Path.of(args[2]))) {
                phone.start();
                equal("Башня", phone.title(), "title");
                equal("You stand at the foot of the tower.", phone.text(), "first chapter");
                equal(List.of(en[0], en[1]), phone.commands(), "commands");
                equal(List.of("Next", "Exit"), phone.commands(), "the words themselves");
                phone.press(en[0]);
                phone.choose("Climb", en[5]);
                equal("The top.", phone.text(), "the top");
                phone.press(en[0]);
                equal("The end.", phone.text(), "end of the book");
                equal(List.of(en[3], en[1]), phone.commands(), "end commands");
                equal("Башня", phone.title(), "title at the end");
                phone.press(en[3]);
                phone.press(en[0]);
                phone.choose("Nowhere", en[5]);
                equal(List.of(en[4] + "nowhere"), phone.alerts(), "alert");
            }
        });
        System.exit(check.finish());
    }

    private static Map<String, String[]> table(Path path) throws Exception {
        Map<String, String[]> table = new HashMap<>();
        for (String line : Files.readAllLines(path, StandardCharsets.UTF_8)) {
            if (line.isEmpty() || line.startsWith("#")) {
                continue;
            }
            String[] fields = line.split("\t", -1);
            table.put(fields[0], new String[] {fields[1], fields[2]});
        }
        return table;
    }
}
