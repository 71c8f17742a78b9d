package readertest;

import static readertest.Check.equal;
import static readertest.Check.that;
import static readertest.Phone.CONTINUE;
import static readertest.Phone.NEXT;

import java.nio.file.Path;
import java.util.List;
import javax.microedition.media.Manager;
import javax.microedition.rms.RecordStore;

/**
 * Reads the first chapters of the 10,000-chapter benchmark book, packed by
 * the packager, on a phone-sized heap: the JVM running this is started with
 * -Xmx2m (see big-book.sh), so a reader that held the book's index or more
 * than a chapter at a time fails here with OutOfMemoryError.
 *
 * The reader reads the package folder, the files of the .jar as they are,
 * over the template's classes: a phone keeps its .jar in storage, while
 * the JVM would keep the .jar's directory of 10,000 entries, some 700 KB,
 * on this heap. The heap the reader adds while it is open must also stay
 * under 1 MB; it is printed, the figure to watch.
 *
 * Usage: BigBookWalk PACKAGE_FOLDER TEMPLATE.jar
 */
public final class BigBookWalk {
    private static final int PAGES = 40;

    private final Check check = new Check();
    private static final long CEILING = 1024 * 1024;

    private final Path folder;
    private final Path template;

    private BigBookWalk(Path folder, Path template) {
        this.folder = folder;
        this.template = template;
    }

    public static void main(String[] args) throws Exception {
        BigBookWalk walk = new BigBookWalk(Path.of(args[0]), Path.of(args[1]));
        walk.walk();
        System.exit(walk.check.finish());
    }

    private void walk() {
        check.test("the reader walks " + PAGES + " chapters of a 10,000-chapter book", () -> {
            RecordStore.resetAll();
            Manager.reset(false);
            String last;
            long before = heapInUse();
            try (Phone phone = Phone.overFolder(folder, template)) {
                phone.start();
                String previous = null;
                for (int page = 1; page < PAGES; page++) {
                    String text = phone.text();
                    that(!text.isEmpty(), "page " + page + " is empty");
                    that(!text.equals(previous), "page " + page + " did not turn");
                    previous = text;
                    List<String> choices = phone.choices();
                    if (choices.isEmpty()) {
                        phone.press(NEXT);
                    } else {
                        equal(List.of("Дальше"), choices, "choices on page " + page);
                        phone.choose("Дальше");
                    }
                }
                last = phone.text();
                equal(List.of(), phone.alerts(), "alerts");
                long open = heapInUse();
                System.out.println("heap in use: " + before / 1024 + " KB before the reader, "
                        + open / 1024 + " KB with it open, of at most "
                        + Runtime.getRuntime().maxMemory() / 1024 + " KB");
                that(open - before < CEILING, "the reader holds " + (open - before) / 1024
                        + " KB, over " + CEILING / 1024 + " KB");
                phone.pause();
            }
            // Looking the saved chapter up in the index of 10,000.
            try (Phone phone = Phone.overFolder(folder, template)) {
                phone.start();
                phone.press(CONTINUE);
                equal(last, phone.text(), "went on at");
                equal(List.of(), phone.alerts(), "alerts after going on");
            }
        });
    }

    private static long heapInUse() {
        Runtime runtime = Runtime.getRuntime();
        System.gc();
        return runtime.totalMemory() - runtime.freeMemory();
    }
}
