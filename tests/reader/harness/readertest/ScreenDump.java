package readertest;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.zip.ZipFile;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Image;
import javax.microedition.media.Manager;
import javax.microedition.rms.RecordStore;

/**
 * Prints what the real reader shows on opening each chapter of a package,
 * and where each command of that screen leads, one fact a line. The
 * desktop's phone preview prints the same of the book (preview_dump), and
 * the two must agree.
 *
 * The reader starts at the first chapter of its index, so each chapter is
 * opened by a book.txt in front of the package's that names it first.
 *
 * Usage: ScreenDump PACKAGE.jar WORK_DIR
 */
public final class ScreenDump {
    private final Path jar;
    private final Path front;
    private final List<String> ids;
    private final PrintStream out;

    private ScreenDump(Path jar, Path work) throws IOException {
        this.jar = jar;
        this.front = Files.createDirectories(work);
        this.ids = index(jar);
        this.out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
    }

    public static void main(String[] args) throws Exception {
        new ScreenDump(Path.of(args[0]), Path.of(args[1])).dump();
    }

    private static List<String> index(Path jar) throws IOException {
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            String text = new String(zip.getInputStream(zip.getEntry("book.txt")).readAllBytes(),
                    BookPackage.CP1251);
            List<String> ids = new ArrayList<>();
            for (String line : text.split("\n")) {
                String id = line.replace("\r", "");
                if (!id.isEmpty()) {
                    ids.add(id);
                }
            }
            return ids;
        }
    }

    private void dump() throws Exception {
        for (String id : ids) {
            try (Phone phone = openAt(id)) {
                out.println("chapter " + id.substring(1));
                out.println("title " + phone.title());
                Image picture = phone.picture();
                if (picture != null) {
                    out.println("picture " + picture.getWidth() + "x" + picture.getHeight());
                }
                String text = phone.text();
                if (!text.isEmpty()) {
                    out.println("text " + escaped(text));
                }
                List<String> choices = phone.choices();
                if (phone.choiceFitPolicy() == Choice.TEXT_WRAP_ON) {
                    out.println("choice fit wrap on");
                }
                for (String choice : choices) {
                    out.println("choice " + escaped(choice));
                }
                for (String command : phone.typedCommands()) {
                    out.println("command " + command);
                }
                if (choices.isEmpty()) {
                    step(id, null);
                }
                for (String choice : choices) {
                    step(id, choice);
                }
            }
        }
    }

    /** Presses "Далее" (choice null) or picks the choice, on a fresh phone. */
    private void step(String id, String choice) throws Exception {
        try (Phone phone = openAt(id)) {
            int alertsBefore = phone.alerts().size();
            if (choice == null) {
                phone.press(Phone.NEXT);
            } else {
                phone.choose(choice);
            }
            List<String> alerts = phone.alerts();
            String outcome;
            if (alerts.size() > alertsBefore) {
                outcome = "alert " + alerts.get(alerts.size() - 1);
            } else if (phone.commands().contains(Phone.RESTART)) {
                outcome = "end";
            } else {
                outcome = "text " + escaped(phone.text());
            }
            out.println("step " + (choice == null ? Phone.NEXT : escaped(choice)) + ": " + outcome);
        }
    }

    private Phone openAt(String id) throws Exception {
        StringBuilder index = new StringBuilder(id).append('\n');
        for (String other : ids) {
            if (!other.equals(id)) {
                index.append(other).append('\n');
            }
        }
        Files.write(front.resolve("book.txt"), index.toString().getBytes(BookPackage.CP1251));
        RecordStore.resetAll();
        Manager.reset(false);
        return Phone.overJarWith(front, jar).start();
    }

    private static String escaped(String s) {
        return s.replace("\\", "\\\\").replace("\n", "\\n");
    }
}
