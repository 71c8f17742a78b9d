package readertest;

import static readertest.Check.equal;

import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Runs every case of the shared choice-link table through the reader's own
 * Choices.parse, so the reader and the book check read links alike. Targets
 * are compared as written, before they become chapter ids; whether one ends
 * the book, as the reader's Text.isEndMarker finds of its chapter id (the
 * table's book has no chapters).
 *
 * Usage: ChoiceLinkTable QUILLET.jar choice_links.tsv
 */
public final class ChoiceLinkTable {
    private static final String NOT_A_LINK = "not a link";
    private static final String ENDS_BOOK = " (ends the book)";

    /** One link: what it shows, where it leads, whether that ends the book. */
    private record Link(String caption, String target, boolean endsBook) {
        @Override
        public String toString() {
            return "<" + caption + "> -> <" + target + ">" + (endsBook ? ENDS_BOOK : "");
        }
    }

    private final Method parse;
    private final Method size;
    private final Method caption;
    private final Method rawTarget;
    private final Method target;
    private final Method isEndMarker;

    private ChoiceLinkTable(ClassLoader reader) throws Exception {
        Class<?> choices = reader.loadClass("hello.Choices");
        parse = accessible(choices.getDeclaredMethod("parse", String.class));
        size = accessible(choices.getDeclaredMethod("size"));
        caption = accessible(choices.getDeclaredMethod("caption", int.class));
        rawTarget = accessible(choices.getDeclaredMethod("rawTarget", int.class));
        target = accessible(choices.getDeclaredMethod("target", int.class));
        isEndMarker = accessible(
                reader.loadClass("hello.Text").getDeclaredMethod("isEndMarker", String.class));
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        List<String> lines = Files.readAllLines(Path.of(args[1]), StandardCharsets.UTF_8);
        try (URLClassLoader loader = new URLClassLoader(
                new URL[] {Path.of(args[0]).toUri().toURL()},
                ChoiceLinkTable.class.getClassLoader())) {
            ChoiceLinkTable table = new ChoiceLinkTable(loader);
            for (int i = 0; i < lines.size(); i++) {
                String line = lines.get(i);
                if (line.isBlank() || line.startsWith("#")) {
                    continue;
                }
                int number = i + 1;
                String[] fields = line.split("\t", -1);
                check.test("line " + number + ": " + fields[0],
                        () -> table.runCase(number, fields));
            }
        }
        System.exit(check.finish());
    }

    private void runCase(int line, String[] fields) throws Exception {
        String text = fields[0].replace("<LF>", "\n");
        List<Link> expected = expected(line, fields);
        List<Link> actual = parse(text);
        String where = "line " + line;
        equal(expected.size(), actual.size(), where + ", number of links " + actual);
        for (int i = 0; i < expected.size(); i++) {
            String link = where + ", link " + (i + 1);
            equal(expected.get(i).caption(), actual.get(i).caption(), link + " caption");
            equal(expected.get(i).target(), actual.get(i).target(), link + " target");
            equal(expected.get(i).endsBook(), actual.get(i).endsBook(), link + " ends the book");
        }
    }

    /** The links a case lists; a malformed case fails rather than passing as empty. */
    private static List<Link> expected(int line, String[] fields) {
        List<Link> links = new ArrayList<>();
        if (fields.length == 2 && fields[1].equals(NOT_A_LINK)) {
            return links;
        }
        if (fields.length < 3 || fields.length % 2 == 0) {
            throw new AssertionError("line " + line + " is no case: fields "
                    + Arrays.asList(fields));
        }
        for (int i = 1; i < fields.length; i += 2) {
            String written = fields[i + 1];
            boolean ends = written.endsWith(ENDS_BOOK);
            links.add(new Link(fields[i],
                    ends ? written.substring(0, written.length() - ENDS_BOOK.length()) : written,
                    ends));
        }
        return links;
    }

    private List<Link> parse(String text) throws Exception {
        Object choices = parse.invoke(null, text);
        int count = (Integer) size.invoke(choices);
        List<Link> links = new ArrayList<>();
        for (int i = 0; i < count; i++) {
            links.add(new Link((String) caption.invoke(choices, i),
                    (String) rawTarget.invoke(choices, i),
                    (Boolean) isEndMarker.invoke(null, target.invoke(choices, i))));
        }
        return links;
    }

    private static Method accessible(Method method) {
        method.setAccessible(true);
        return method;
    }
}
