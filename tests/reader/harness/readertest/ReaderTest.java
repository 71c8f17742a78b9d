package readertest;

import static readertest.Check.equal;
import static readertest.Check.that;
import static readertest.Phone.CHOOSE;
import static readertest.Phone.CONTINUE;
import static readertest.Phone.EXIT;
import static readertest.Phone.MUSIC;
import static readertest.Phone.NEXT;
import static readertest.Phone.RESTART;

import java.io.IOException;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.RecordingPlayer;
import javax.microedition.midlet.Heap;
import javax.microedition.rms.RecordStore;

/**
 * Runs the reader classes of quillet.jar on the headless phone over small
 * packages made here, the way the packager lays them out.
 *
 * Usage: ReaderTest TEMPLATE.jar WORK_DIR
 */
public final class ReaderTest {
    private final Check check = new Check();
    private final Path template;
    private final Path work;
    private final List<Phone> phones = new ArrayList<>();
    private int packages;

    private ReaderTest(Path template, Path work) {
        this.template = template;
        this.work = work;
    }

    public static void main(String[] args) throws Exception {
        ReaderTest test = new ReaderTest(Path.of(args[0]), Path.of(args[1]));
        test.deleteWork();
        test.firstChapter();
        test.readingOn();
        test.questions();
        test.endMarkers();
        test.cyrillic();
        test.failures();
        test.startupFailures();
        test.savedPosition();
        test.savingPace();
        test.music();
        test.jarWithCyrillicNames();
        System.exit(test.check.finish());
    }

    /** The small book most cases read: a fork with two ways to one end. */
    static BookPackage forest() throws IOException {
        return new BookPackage()
                .index("/start", "/fork", "/road/river", "/road/hills", "/end")
                .text("/start", "/fork", "/pics/forest.png",
                        "Вы просыпаетесь на опушке леса.\nПора в путь.\n")
                .question("/fork", "/$$$END$$$", "/",
                        "Дорога раздваивается. Куда пойти?\n"
                                + "[[Налево, к реке->road\\river]]\n[[road/hills]]\n")
                .text("/road/river", "/end", "/pics/river.png", "У реки лодка.")
                .text("/road/hills", "/end", "/", "В горах холодно.")
                .text("/end", "$$$END$$$", "/", "Конец.")
                .file("/pics/forest.png", BookPackage.png(8, 6))
                .file("/pics/river.png", BookPackage.png(5, 4));
    }

    // ---- cases ----

    private void firstChapter() throws IOException {
        test("the first chapter shows its picture, its text and the way on", () -> {
            Phone phone = start(forest());
            equal("Quillet", phone.title(), "title, the MIDlet-Name");
            that(phone.picture() != null, "no picture");
            equal(8, phone.picture().getWidth(), "picture width");
            equal(6, phone.picture().getHeight(), "picture height");
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "text");
            commands(phone, "commands", NEXT, EXIT);
            equal(List.of(), phone.alerts(), "alerts");
        });
    }

    private void readingOn() throws IOException {
        test("Далее follows Next, a choice its target, the end marker ends the book", () -> {
            Phone phone = start(forest());
            phone.press(NEXT);
            equal("Дорога раздваивается. Куда пойти?", phone.text(), "fork");
            phone.choose("Налево, к реке");
            equal("У реки лодка.", phone.text(), "river");
            equal(5, phone.picture().getWidth(), "river's picture");
            phone.press(NEXT);
            equal("Конец.", phone.text(), "last chapter");
            phone.press(NEXT);
            equal("Конец книги.", phone.text(), "end of the book");
            commands(phone, "commands at the end", RESTART, EXIT);
            phone.press(RESTART);
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "start over");
            equal(List.of(), phone.alerts(), "alerts");
            exitOfferedEverywhere(phone);
            phone.press(EXIT);
            that(phone.exited(), "Выход did not end the application");
        });
    }

    private void questions() throws IOException {
        test("a question lists its choices and hides the link markup", () -> {
            Phone phone = start(forest());
            phone.press(NEXT);
            equal(List.of("Налево, к реке", "road/hills"), phone.choices(), "choices");
            commands(phone, "commands", CHOOSE, EXIT);
            that(phone.picture() == null, "a chapter whose picture is \"/\" shows one");
        });
        test("a link without a caption shows its target and opens it", () -> {
            Phone phone = start(forest());
            phone.press(NEXT);
            phone.choose("road/hills");
            equal("В горах холодно.", phone.text(), "hills");
        });

        // Source text of a question, the text shown, the choices offered.
        Object[][] rows = {
            {"[[ Налево -> road\\river ]]", "", List.of("Налево")},
            {"Ты можешь [[пойти к реке->road/river]] или [[в горы->road/hills]].",
                "Ты можешь пойти к реке или в горы.", List.of("пойти к реке", "в горы")},
            {"Куда?\n[[А->road/river]] [[Б->road/hills]]\nРешай.", "Куда?\nРешай.",
                List.of("А", "Б")},
            // An empty caption falls back to the target.
            {"[[->road/river]]", "", List.of("road/river")},
            // Blank lines of the author's own stay; only link lines go.
            {"Первый абзац.\n\nВторой.\n[[А->road/river]]\n", "Первый абзац.\n\nВторой.",
                List.of("А")},
            // Markup that names no target, or is not closed, stays text.
            {"a [[]] b [[подпись->]]\n[[road/hills", "a [[]] b [[подпись->]]\n[[road/hills",
                List.of()},
            // The last arrow separates the target: a caption may hold one.
            {"[[туда -> сюда->road/hills]]", "", List.of("туда -> сюда")},
        };
        for (Object[] row : rows) {
            test("question text " + quoted((String) row[0]), () -> {
                BookPackage book = forest().question("/fork", "/end", "/", (String) row[0]);
                Phone phone = start(book);
                phone.press(NEXT);
                equal(row[1], phone.text(), "text shown");
                equal(row[2], phone.choices(), "choices");
            });
        }
        test("the choice list asks to wrap and breaks long captions between words", () -> {
            // A phone that ignores the policy cuts a line at about 17 letters
            // on 240 pixels: "Позвать смотрител".
            BookPackage book = forest().question("/fork", "/end", "/",
                    "[[вернуться на опушку->start]]\n[[Позвать  смотрителя->end]]\n"
                            + "[[Превысокомногорассмотрительствующий путь->end]]\n[[Ну и ну, превысокогорные ->end]]");
            Phone phone = start(book);
            phone.press(NEXT);
            equal(Choice.TEXT_WRAP_ON, phone.choiceFitPolicy(), "fit policy");
            equal(List.of("вернуться на \nопушку", "Позвать \nсмотрителя",
                    "Превысокомногорассмотрительствующий \nпуть", "Ну и ну, \nпревысокогорные"),
                    phone.choices(), "choices");
            phone.choose("Позвать смотрителя");
            equal("Конец.", phone.text(), "the choice leads on");
        });
        test("the target of a caption with an arrow is the text after the last arrow", () -> {
            BookPackage book = forest().question("/fork", "/end", "/", "[[туда -> сюда->road/hills]]");
            Phone phone = start(book);
            phone.press(NEXT);
            phone.choose("туда -> сюда");
            equal("В горах холодно.", phone.text(), "hills");
        });
    }

    private void endMarkers() throws IOException {
        // A question without links reads like a text chapter; its Next keeps
        // the form loading gives it, a "/" in front and any letter case.
        Object[][] rows = {
            {"text chapter", ' ', "$$$END$$$", "Конец книги."},
            {"question without links", '`', "/$$$END$$$", "Конец книги."},
            {"question without links, lower case", '`', "/$$$end$$$", "Конец книги."},
            {"question without links, to a chapter", '`', "/end", "Конец."},
        };
        for (Object[] row : rows) {
            test("Next " + row[2] + " of a " + row[0], () -> {
                BookPackage book = forest().index("/x", "/end")
                        .chapter("/x", (String) row[2], "/", (Character) row[1], "Без выбора.");
                Phone phone = start(book);
                commands(phone, "commands", NEXT, EXIT);
                phone.press(NEXT);
                equal(row[3], phone.text(), "after Далее");
            });
        }
        // A choice to the marker ends the book as a text chapter's Next does.
        for (String marker : List.of("$$$END$$$", "$$$end$$$", "  $$$END$$$ ")) {
            test("a choice to \"" + marker + "\" ends the book", () -> {
                BookPackage book = forest().question("/fork", "/end", "/",
                        "Куда?\n[[Конец->" + marker + "]]\n[[Назад->start]]");
                Phone phone = start(book);
                phone.press(NEXT);
                phone.choose("Конец");
                equal("Конец книги.", phone.text(), "after the choice");
                commands(phone, "commands at the end", RESTART, EXIT);
                equal(List.of(), phone.alerts(), "alerts");
            });
        }
        test("the marker ends the book though a chapter's id shares its hash", () -> {
            // "/$$$END$#C" hashes as "/$$$END$$$" does: '#' * 31 + 'C' == '$' * 31 + '$'.
            BookPackage book = forest().index("/x", "/$$$END$#C")
                    .question("/x", "/end", "/", "[[Конец->$$$END$$$]]")
                    .text("/$$$END$#C", "$$$END$$$", "/", "Глава-двойник.");
            Phone phone = start(book);
            phone.choose("Конец");
            equal("Конец книги.", phone.text(), "after the choice");
        });
        test("a choice to the marker opens a chapter of that name", () -> {
            BookPackage book = forest().index("/x", "/$$$END$$$")
                    .question("/x", "/end", "/", "[[Туда->$$$END$$$]]")
                    .text("/$$$END$$$", "$$$END$$$", "/", "Глава-обманка.");
            Phone phone = start(book);
            phone.choose("Туда");
            equal("Глава-обманка.", phone.text(), "after the choice");
        });
        test("a chapter whose id is the marker with a \"/\" is a chapter, not the end", () -> {
            BookPackage book = forest().index("/x", "/$$$END$$$")
                    .question("/x", "/$$$END$$$", "/", "Без выбора.")
                    .text("/$$$END$$$", "$$$END$$$", "/", "Глава-обманка.");
            Phone phone = start(book);
            phone.press(NEXT);
            equal("Глава-обманка.", phone.text(), "after Далее");
        });
    }

    private void cyrillic() throws IOException {
        test("every Windows-1251 byte decodes as Java's own code page does", () -> {
            Phone phone = start(forest());
            Method decode = phone.readerClass("hello.Cp1251")
                    .getMethod("decode", byte[].class, int.class, int.class);
            byte[] all = new byte[256];
            for (int i = 0; i < 256; i++) {
                all[i] = (byte) i;
            }
            String decoded = (String) decode.invoke(null, all, 0, all.length);
            String expected = new String(all, BookPackage.CP1251);
            for (int i = 0; i < 256; i++) {
                // 0x98 is unassigned: Java gives U+FFFD, phones' fonts have '?'.
                char want = i == 0x98 ? '?' : expected.charAt(i);
                equal(Integer.toHexString(want), Integer.toHexString(decoded.charAt(i)),
                        "byte 0x" + Integer.toHexString(i));
            }
        });
        test("Cyrillic text, punctuation and line breaks reach the screen unchanged", () -> {
            String text = "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
                    + "ЁЖИК В ТУМАНЕ — «№ 5»…\n\nНовый абзац.";
            Phone phone = start(forest().text("/start", "/end", "/", text));
            equal(text, phone.text(), "text");
        });
        test("a long chapter is shown whole", () -> {
            String text = "Очень длинная строка. ".repeat(2000).trim();
            Phone phone = start(forest().text("/start", "/end", "/", text));
            equal(text, phone.text(), "text");
        });
    }

    private void failures() throws IOException {
        test("a missing picture is left out without a word", () -> {
            Phone phone = start(forest().text("/start", "/fork", "/pics/none.png", "Без картинки."));
            equal("Без картинки.", phone.text(), "text");
            that(phone.picture() == null, "a picture is shown");
            equal(List.of(), phone.alerts(), "alerts");
        });
        test("a picture the phone cannot read is left out without a word", () -> {
            Phone phone = start(forest().file("/pics/forest.png", "не PNG".getBytes("UTF-8")));
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "text");
            that(phone.picture() == null, "a picture is shown");
            equal(List.of(), phone.alerts(), "alerts");
        });

        // What the book does wrong, how the reader gets there, the alert.
        Object[][] rows = {
            {"a choice names a chapter that is not in the book",
                forest().question("/fork", "/end", "/", "[[Никуда->nowhere]]"), "Никуда",
                "Нет такой главы: nowhere"},
            // The alert names the target as the author wrote it.
            {"a choice names a missing chapter with the author's \\",
                forest().question("/fork", "/end", "/", "[[Никуда-> road\\nowhere ]]"), "Никуда",
                "Нет такой главы: road\\nowhere"},
            {"a choice names a picture, which is no chapter",
                forest().question("/fork", "/end", "/", "[[Лес->pics/forest.png]]"), "Лес",
                "Нет такой главы: pics/forest.png"},
            {"a choice names a folder of chapters",
                forest().question("/fork", "/end", "/", "[[Дорога->road]]"), "Дорога",
                "Нет такой главы: road"},
            {"Next names a chapter that is not in the book",
                forest().text("/start", "/nowhere", "/", "Тупик."), null,
                "Нет такой главы: nowhere"},
            {"Next names a chapter in a folder that is not in the book",
                forest().text("/start", "/road/nowhere", "/", "Тупик."), null,
                "Нет такой главы: road/nowhere"},
            // The index is matched whole, not by a part of an id.
            {"Next names the first part of a chapter's id",
                forest().text("/start", "/road/riv", "/", "Тупик."), null,
                "Нет такой главы: road/riv"},
            // "/Aa" and "/BB" share a hash: the index's table of hashes says
            // yes, the index itself no.
            {"a choice names a missing chapter whose hash a chapter has",
                forest().index("/start", "/fork", "/Aa", "/end")
                        .question("/fork", "/end", "/", "[[Мимо->BB]]")
                        .text("/Aa", "/end", "/", "Aa"), "Мимо", "Нет такой главы: BB"},
            {"Next names a missing chapter whose hash a chapter has",
                forest().index("/start", "/Aa", "/end").text("/start", "/BB", "/", "Тупик.")
                        .text("/Aa", "/end", "/", "Aa"), null, "Нет такой главы: BB"},
            {"the chapter's file is missing", forest().file("/fork", null), null,
                "Глава не читается: fork"},
            {"the chapter's file stops after its first line",
                forest().file("/fork", "/end\n".getBytes("UTF-8")), null,
                "Глава не читается: fork"},
            {"the chapter's file has no type byte",
                forest().file("/fork", "/end\n/\n".getBytes("UTF-8")), null,
                "Глава не читается: fork"},
            {"the chapter's type byte is neither blank nor grave accent",
                forest().file("/fork", "/end\n/\nXТекст".getBytes("UTF-8")), null,
                "Глава не читается: fork"},
        };
        for (Object[] row : rows) {
            test("alert and stay when " + row[0], () -> {
                Phone phone = start((BookPackage) row[1]);
                if (row[2] != null) {
                    phone.press(NEXT);
                }
                Form before = phone.screen();
                if (row[2] != null) {
                    phone.choose((String) row[2]);
                } else {
                    phone.press(NEXT);
                }
                equal(List.of(row[3]), phone.alerts(), "alerts");
                that(phone.screen() == before, "the reader left the chapter it was on");
                that(!phone.exited(), "the reader ended");
            });
        }
    }

    private void startupFailures() throws IOException {
        Object[][] rows = {
            {"no book.txt", forest().file("/book.txt", null), "Книга не найдена."},
            {"an empty book.txt", forest().file("/book.txt", new byte[0]), "Книга не найдена."},
            {"a missing first chapter", forest().file("/start", null), "Глава не читается: start"},
            {"a first chapter not in the book's own form",
                forest().file("/start", new byte[] {1, 2, 3}), "Глава не читается: start"},
        };
        for (Object[] row : rows) {
            test("a package with " + row[0] + " says so and can be left", () -> {
                Phone phone = start((BookPackage) row[1]);
                equal(row[2], phone.text(), "message");
                equal(List.of(EXIT), phone.commands(), "commands");
                phone.press(EXIT);
                that(phone.exited(), "Выход did not end the application");
            });
        }
        test("a failure while starting shows a problem screen that can be left", () -> {
            // Showing the first chapter runs out of memory.
            Display.failNextScreen(new OutOfMemoryError("the first chapter"));
            Phone phone = start(forest());
            equal("Не удалось открыть книгу.", phone.text(), "message");
            equal(List.of(EXIT), phone.commands(), "commands");
            phone.press(EXIT);
            that(phone.exited(), "Выход did not end the application");
        });
        test("running out of memory while starting with music still shows the problem screen",
                () -> {
                    // The heap stays full while the reader handles the failure:
                    // no room for a new class, form, item or command.
                    Display.runOutOfMemoryAtNextScreen();
                    Phone phone = start(forest().file("/bg.mid", "MThd".getBytes(BookPackage.CP1251)));
                    equal("Не удалось открыть книгу.", phone.text(), "message");
                    commands(phone, "commands", EXIT);
                    equal(Player.CLOSED, onlyPlayer().getState(), "the music, given back");
                    phone.press(EXIT);
                    that(phone.exited(), "Выход did not end the application");
                });
        // Making the problem screen itself runs out of memory: a second try,
        // once that failure is garbage, still shows it.
        for (String what : List.of("class hello.Screens", "Form")) {
            test("no room for the problem screen's first " + what + " still shows it", () -> {
                Heap.refuse(what, 1);
                Phone phone = start(forest());
                equal("Не удалось открыть книгу.", phone.text(), "message");
                commands(phone, "commands", EXIT);
                phone.press(EXIT);
                that(phone.exited(), "Выход did not end the application");
            });
        }
        test("an index with blank lines and no last line feed opens its chapters", () -> {
            BookPackage book = forest().file("/book.txt",
                    "\n/start\n\n/fork\n/road/river\n/road/hills\n/end".getBytes("UTF-8"));
            Phone phone = start(book);
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "start");
            phone.press(NEXT);
            phone.choose("Налево, к реке");
            phone.press(NEXT);
            equal("Конец.", phone.text(), "the last id of the index");
            equal(List.of(), phone.alerts(), "alerts");
        });
        test("an index with CR LF line ends still opens its chapters", () -> {
            BookPackage book = forest().file("/book.txt",
                    "/start\r\n/fork\r\n/road/river\r\n/road/hills\r\n/end\r\n".getBytes("UTF-8"));
            Phone phone = start(book);
            phone.press(NEXT);
            equal("Дорога раздваивается. Куда пойти?", phone.text(), "fork");
        });
    }

    private void savedPosition() throws IOException {
        test("a later start offers to go on from the last chapter or start over", () -> {
            BookPackage book = forest();
            Phone first = start(book);
            first.press(NEXT);
            first.choose("Налево, к реке");
            first.press(EXIT);

            Phone second = start(book);
            commands(second, "offer", CONTINUE, RESTART, EXIT);
            exitOfferedEverywhere(second);
            second.press(CONTINUE);
            equal("У реки лодка.", second.text(), "went on at");

            Phone third = start(book);
            third.press(RESTART);
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", third.text(), "started over");
        });
        test("a finished book starts from the beginning next time", () -> {
            BookPackage book = forest();
            Phone first = start(book);
            first.press(NEXT);
            first.choose("road/hills");
            first.press(NEXT);
            first.press(NEXT);
            Phone second = start(book);
            commands(second, "no offer", NEXT, EXIT);
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", second.text(), "start");
        });
        test("a saved chapter that the book no longer has is forgotten", () -> {
            Phone first = start(forest());
            first.press(NEXT);
            first.choose("Налево, к реке");
            first.pause();
            Phone second = start(forest().index("/start", "/fork", "/road/hills", "/end"));
            commands(second, "no offer", NEXT, EXIT);
        });
        test("going on to an unreadable saved chapter alerts and keeps the offer", () -> {
            Phone first = start(forest());
            first.press(NEXT);
            first.pause();
            Phone second = start(forest().file("/fork", null));
            Form offer = second.screen();
            second.press(CONTINUE);
            equal(List.of("Глава не читается: fork"), second.alerts(), "alerts");
            that(second.screen() == offer, "the offer is gone");
            second.press(RESTART);
            equal("Вы просыпаетесь на опушке леса.\nПора в путь.", second.text(), "started over");
        });
    }

    /**
     * Three chapters in a ring, A to B to C to A: the position is saved on
     * every fifth page opened and when the application is paused or closed.
     * A second phone started after the first stopped where it stopped shows
     * what was saved.
     */
    private void savingPace() throws IOException {
        BookPackage ring = new BookPackage()
                .index("/a", "/b", "/c")
                .text("/a", "/b", "/", "A")
                .text("/b", "/c", "/", "B")
                .text("/c", "/a", "/", "C");
        // Pages turned, what happens then, pages turned after that, the
        // chapter the next start goes on from (null: no offer).
        Object[][] rows = {
            {1, "nothing", 0, null},
            {1, "pause", 0, "B"},
            {1, "Выход", 0, "B"},
            {1, "destroy", 0, "B"},
            {3, "nothing", 0, null},
            {4, "nothing", 0, "B"},
            {5, "nothing", 0, "B"},
            {5, "pause", 0, "C"},
            {1, "pause", 1, "B"},
            {2, "pause", 4, "C"},
            // A pause starts the count of five over.
            {2, "pause", 5, "B"},
            {4, "nothing", 3, "B"},
        };
        for (Object[] row : rows) {
            test("saved after " + row[0] + " pages, " + row[1] + ", " + row[2] + " more", () -> {
                Phone first = start(ring);
                turn(first, (Integer) row[0]);
                switch ((String) row[1]) {
                    case "pause" -> {
                        first.pause();
                        first.resume();
                    }
                    case "Выход" -> first.press(EXIT);
                    case "destroy" -> first.destroy();
                    default -> { }
                }
                if (!first.exited()) {
                    turn(first, (Integer) row[2]);
                }
                Phone second = start(ring);
                if (row[3] == null) {
                    commands(second, "no offer", NEXT, EXIT);
                    equal("A", second.text(), "start");
                } else {
                    commands(second, "offer", CONTINUE, RESTART, EXIT);
                    second.press(CONTINUE);
                    equal(row[3], second.text(), "went on at");
                }
            });
        }
    }

    private static void turn(Phone phone, int pages) {
        for (int i = 0; i < pages; i++) {
            phone.press(NEXT);
        }
    }

    private void music() throws IOException {
        byte[] midi = "MThd".getBytes(BookPackage.CP1251);
        byte[] wave = "RIFF".getBytes(BookPackage.CP1251);
        // Files in the package, whether the phone plays media, what plays.
        Object[][] rows = {
            {"bg.mid", forest().file("/bg.mid", midi), false, "audio/midi"},
            {"bg.wav", forest().file("/bg.wav", wave), false, "audio/x-wav"},
            {"bg.mid and bg.wav", forest().file("/bg.mid", midi).file("/bg.wav", wave), false,
                "audio/midi"},
            // THEME.MID is packed as bg.wav: the content tells.
            {"MIDI in bg.wav", forest().file("/bg.wav", midi), false, "audio/midi"},
            {"a WAV in bg.mid", forest().file("/bg.mid", wave), false, "audio/x-wav"},
            {"an unknown sound in bg.wav", forest().file("/bg.wav", new byte[] {1}), false,
                "audio/x-wav"},
            {"no music", forest(), false, null},
            {"bg.mid on a phone without media", forest().file("/bg.mid", midi), true, null},
        };
        for (Object[] row : rows) {
            test("music with " + row[0], () -> {
                Manager.reset((Boolean) row[2]);
                Phone phone = start((BookPackage) row[1]);
                equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "text");
                if (row[3] == null) {
                    equal(List.of(), startedPlayers(), "players playing");
                    that(!phone.commands().contains(MUSIC), "Музыка offered without music");
                } else {
                    RecordingPlayer player = onlyPlayer();
                    equal(row[3], player.type, "content type");
                    equal(Player.STARTED, player.getState(), "state");
                    equal(-1, player.loopCount(), "loop count");
                    commands(phone, "commands", NEXT, MUSIC, EXIT);
                }
            });
        }
        // Memory that runs out anywhere on the way to the music leaves the
        // book readable and silent, and no half-made player holding on.
        // The package's music files, what runs out, what plays.
        Object[][] tight = {
            {"a MIDI player that fills the heap until closed, then bg.wav",
                forest().file("/bg.mid", midi).file("/bg.wav", wave),
                (Runnable) Manager::runOutOfMemoryInNextPlayer, "audio/x-wav"},
            {"bg.mid that the phone cannot play, then no room to open bg.wav",
                forest().file("/bg.mid", midi).file("/bg.wav", wave),
                (Runnable) () -> {
                    Manager.reset(true);
                    Heap.refuse("resource /bg.wav", 1);
                }, null},
            {"no room to open bg.mid", forest().file("/bg.mid", midi),
                (Runnable) () -> Heap.refuse("resource /bg.mid", 1), null},
            {"no room for the music's class", forest().file("/bg.mid", midi),
                (Runnable) () -> Heap.refuse("class hello.Music", 1), null},
        };
        for (Object[] row : tight) {
            test("the book opens with " + row[0], () -> {
                ((Runnable) row[2]).run();
                Phone phone = start((BookPackage) row[1]);
                equal("Вы просыпаетесь на опушке леса.\nПора в путь.", phone.text(), "text");
                equal(List.of(), phone.alerts(), "alerts");
                List<String> playing = new ArrayList<>();
                for (RecordingPlayer player : Manager.players()) {
                    if (player.getState() != Player.CLOSED) {
                        playing.add(player.type + " " + player.getState());
                    }
                }
                if (row[3] == null) {
                    equal(List.of(), playing, "players left open");
                    commands(phone, "commands", NEXT, EXIT);
                } else {
                    equal(List.of(row[3] + " " + Player.STARTED), playing, "players left open");
                    commands(phone, "commands", NEXT, MUSIC, EXIT);
                }
                phone.press(NEXT);
                equal("Дорога раздваивается. Куда пойти?", phone.text(), "the way on");
            });
        }
        test("Музыка toggles the music; a pause silences it until the return", () -> {
            Phone phone = start(forest().file("/bg.mid", midi));
            RecordingPlayer player = onlyPlayer();
            phone.press(MUSIC);
            equal(Player.PREFETCHED, player.getState(), "after Музыка");
            phone.pause();
            phone.resume();
            equal(Player.PREFETCHED, player.getState(), "switched off stays off after a pause");
            phone.press(MUSIC);
            equal(Player.STARTED, player.getState(), "after Музыка again");
            phone.pause();
            equal(Player.PREFETCHED, player.getState(), "paused");
            phone.resume();
            equal(Player.STARTED, player.getState(), "back from the pause");
            phone.press(NEXT);
            that(phone.commands().contains(MUSIC), "Музыка missing on the next chapter");
            phone.press(EXIT);
            equal(Player.CLOSED, player.getState(), "after Выход");
        });
    }

    private void jarWithCyrillicNames() throws IOException {
        test("a .jar whose chapters and pictures have Cyrillic names", () -> {
            BookPackage book = new BookPackage()
                    .index("/глава/первая", "/глава/вторая")
                    .question("/глава/первая", "$$$END$$$", "/картинки/лес.png",
                            "Начало.\n[[Дальше->глава\\вторая]]")
                    .text("/глава/вторая", "$$$END$$$", "/", "Вторая глава.")
                    .file("/картинки/лес.png", BookPackage.png(3, 3));
            Path jar = book.packOver(template, newPackageDir().resolve("book.jar"));
            Phone phone = remember(Phone.overJar(jar)).start();
            equal("Начало.", phone.text(), "first chapter");
            that(phone.picture() != null, "no picture");
            phone.choose("Дальше");
            equal("Вторая глава.", phone.text(), "second chapter");
        });
    }

    // ---- helpers ----

    private void test(String name, Check.Body body) {
        RecordStore.resetAll();
        Manager.reset(false);
        Heap.reset();
        check.test(name, () -> {
            try {
                body.run();
            } finally {
                for (Phone phone : phones) {
                    phone.close();
                }
                phones.clear();
            }
        });
    }

    /** Starts the reader over the package written as a folder. */
    private Phone start(BookPackage book) throws Exception {
        Path folder = book.writeFolder(newPackageDir());
        return remember(Phone.overFolder(folder, template)).start();
    }

    private Phone remember(Phone phone) {
        phones.add(phone);
        return phone;
    }

    private Path newPackageDir() throws IOException {
        return Files.createDirectories(work.resolve("package" + ++packages));
    }

    private void deleteWork() throws IOException {
        if (Files.exists(work)) {
            try (Stream<Path> walk = Files.walk(work)) {
                for (Path p : (Iterable<Path>) walk.sorted(Comparator.reverseOrder())::iterator) {
                    Files.delete(p);
                }
            }
        }
    }

    private static void exitOfferedEverywhere(Phone phone) {
        for (Displayable screen : phone.shownScreens()) {
            that(screen.commandLabels().contains(EXIT), "no Выход on " + screen.commandLabels());
        }
    }

    private static List<RecordingPlayer> startedPlayers() {
        List<RecordingPlayer> started = new ArrayList<>();
        for (RecordingPlayer p : Manager.players()) {
            if (p.getState() == Player.STARTED) {
                started.add(p);
            }
        }
        return started;
    }

    private static RecordingPlayer onlyPlayer() {
        equal(1, Manager.players().size(), "players made");
        return Manager.players().get(0);
    }

    /** The type each command of the reader has. */
    private static final Map<String, String> COMMAND_TYPES = Map.of(NEXT, "ok", CHOOSE, "ok",
            CONTINUE, "ok", RESTART, "screen", MUSIC, "screen", EXIT, "exit");

    /**
     * The screen's commands in the order the reader adds them, each of its
     * type: Выход typed EXIT and last, so that no phone puts it on the key
     * the centre key presses.
     */
    private static void commands(Phone phone, String what, String... expected) {
        List<String> want = new ArrayList<>();
        for (String label : expected) {
            want.add(label + " " + COMMAND_TYPES.get(label));
        }
        equal(want, phone.typedCommands(), what);
    }

    private static String quoted(String s) {
        return "\"" + s.replace("\n", "\\n") + "\"";
    }
}
