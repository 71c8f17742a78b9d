package readertest;

import static readertest.Check.equal;

import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * Runs every case of the shared caption table through the reader's own
 * line breaking, at the width its choice list uses, so that the reader
 * and the phone preview list captions alike.
 *
 * Usage: CaptionLineTable QUILLET.jar caption_lines.tsv
 */
public final class CaptionLineTable {
    public static void main(String[] args) throws Exception {
        Check check = new Check();
        List<String> lines = Files.readAllLines(Path.of(args[1]), StandardCharsets.UTF_8);
        try (URLClassLoader loader = new URLClassLoader(
                new URL[] {Path.of(args[0]).toUri().toURL()},
                CaptionLineTable.class.getClassLoader())) {
            Method breakAtWords = loader.loadClass("hello.Text")
                    .getDeclaredMethod("breakAtWords", String.class, int.class);
            breakAtWords.setAccessible(true);
            Field width = loader.loadClass("hello.Screens").getDeclaredField("CAPTION_LINE");
            width.setAccessible(true);
            for (int i = 0; i < lines.size(); i++) {
                String line = lines.get(i);
                if (line.isEmpty() || line.startsWith("#")) {
                    continue;
                }
                String where = "line " + (i + 1);
                String[] fields = line.split("\t", -1);
                check.test(where + ": " + fields[0], () -> {
                    equal(2, fields.length, where + ", fields");
                    equal(fields[1].replace("<LF>", "\n"),
                            breakAtWords.invoke(null, fields[0], width.getInt(null)), where);
                });
            }
        }
        System.exit(check.finish());
    }
}
