package readertest;

import static readertest.Check.equal;
import static readertest.Check.that;
import static readertest.Phone.EXIT;
import static readertest.Phone.MUSIC;
import static readertest.Phone.NEXT;
import static readertest.Phone.RESTART;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import javax.microedition.lcdui.Choice;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.rms.RecordStore;

/**
 * Reads the package that the packager made of examples/book through, every
 * chapter and every feature of the reader, and checks the package the way a
 * phone installing it would.
 *
 * Usage: ExampleBookWalk PACKAGE.jar (its .jad beside it)
 */
public final class ExampleBookWalk {
    private static final String START = "Вы просыпаетесь на опушке леса. Вдали слышна река.\n"
            + "Пора в путь.";

    private final Check check = new Check();
    private final Path jar;

    private ExampleBookWalk(Path jar) {
        this.jar = jar;
    }

    public static void main(String[] args) throws Exception {
        ExampleBookWalk walk = new ExampleBookWalk(Path.of(args[0]));
        walk.installable();
        walk.read();
        System.exit(walk.check.finish());
    }

    private void installable() {
        check.test("the package's archive reads front to back, the manifest first", () ->
                equal("META-INF/MANIFEST.MF", ZipLayout.entriesFrontToBack(jar).get(0),
                        "first entry"));
        check.test("the .jad agrees with the archive", () -> {
            String name = jar.getFileName().toString();
            Path jadPath = jar.resolveSibling(name.substring(0, name.length() - 4) + ".jad");
            Map<String, String> jad = jadAttributes(jadPath);
            Map<String, String> manifest = manifestAttributes();
            for (String key : List.of("MIDlet-1", "MIDlet-Name", "MIDlet-Vendor", "MIDlet-Version",
                    "MIDlet-Icon", "MicroEdition-Configuration", "MicroEdition-Profile")) {
                equal(manifest.get(key), jad.get(key), key);
            }
            equal(String.valueOf(Files.size(jar)), jad.get("MIDlet-Jar-Size"), "MIDlet-Jar-Size");
            equal(name, jad.get("MIDlet-Jar-URL"), "MIDlet-Jar-URL");
        });
    }

    private void read() {
        check.test("the example book reads through both ways to its end", () -> {
            RecordStore.resetAll();
            Manager.reset(false);
            try (Phone phone = Phone.overJar(jar)) {
                phone.start();
                equal("DemoBook", phone.title(), "title");
                equal(START, phone.text(), "start");
                equal(96, phone.picture().getWidth(), "picture width");
                equal(1, Manager.players().size(), "players");
                equal("audio/midi", Manager.players().get(0).type, "music");
                equal(Player.STARTED, Manager.players().get(0).getState(), "music playing");
                equal(List.of(NEXT + " ok", MUSIC + " screen", EXIT + " exit"),
                        phone.typedCommands(), "commands");

                phone.press(NEXT);
                equal("Дорога раздваивается. Куда пойти? Можно и вернуться на опушку.",
                        phone.text(), "fork");
                // Broken at words where a phone that ignores the wrap policy
                // cuts them ("вернуться на опуш").
                equal(List.of("вернуться на \nопушку", "Налево, к реке", "Направо, в горы"),
                        phone.choices(), "choices at the fork");
                equal(Choice.TEXT_WRAP_ON, phone.choiceFitPolicy(), "fit policy");
                phone.choose("вернуться на опушку");
                equal(START, phone.text(), "back at the start");

                phone.press(NEXT);
                phone.choose("Налево, к реке");
                equal("У реки вы находите лодку и плывёте домой.", phone.text(), "river");
                equal(64, phone.picture().getHeight(), "river's picture height");
                phone.press(NEXT);
                equal("Конец.", phone.text(), "last chapter");
                phone.press(NEXT);
                equal("Конец книги.", phone.text(), "end of the book");

                phone.press(RESTART);
                phone.press(NEXT);
                phone.choose("Направо, в горы");
                equal("В горах холодно, но с вершины видно дом.", phone.text(), "hills");
                equal(List.of("Спуститься к \nдому", "Привал"), phone.choices(), "choices");
                phone.choose("Привал");
                equal("Вы разводите костёр и отдыхаете до утра, а утром спускаетесь к дому.",
                        phone.text(), "a chapter with a Cyrillic id");
                phone.press(NEXT);
                equal("Конец.", phone.text(), "last chapter");

                equal(List.of(), phone.alerts(), "alerts");
            }
        });
    }

    private Map<String, String> manifestAttributes() throws IOException {
        Map<String, String> result = new HashMap<>();
        try (JarFile file = new JarFile(jar.toFile())) {
            Attributes main = file.getManifest().getMainAttributes();
            main.forEach((key, value) -> result.put(key.toString(), value.toString()));
        }
        return result;
    }

    private static Map<String, String> jadAttributes(Path jad) throws IOException {
        Map<String, String> result = new HashMap<>();
        for (String line : new String(Files.readAllBytes(jad), StandardCharsets.ISO_8859_1)
                .split("\r?\n")) {
            int colon = line.indexOf(':');
            if (colon > 0) {
                result.put(line.substring(0, colon).trim(), line.substring(colon + 1).trim());
            }
        }
        return result;
    }
}
