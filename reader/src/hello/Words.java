package hello;

import javax.microedition.lcdui.Command;

/**
 * The reader's own words and the book's title. A package may carry them in
 * /words.txt, "key TAB word" lines in UTF-8, written by the tool in the
 * book's language; a package without that file gets the Russian words
 * below, which are the "ru" column of the tool's words table.
 */
final class Words {
    /** The largest words file read: a title and a dozen short lines. */
    private static final int MAX_BYTES = 8192;

    /** The book's title; null when the package names none. */
    String title;
    String next = "Далее";
    String choose = "Выбрать";
    String resumeCommand = "Продолжить";
    String restart = "Сначала";
    String music = "Музыка";
    String exit = "Выход";
    String end = "Конец книги.";
    String resume = "Продолжить чтение с того места, где вы остановились?";
    String noChapter = "Нет такой главы: ";
    String unreadableChapter = "Глава не читается: ";
    String noBook = "Книга не найдена.";
    String cannotOpen = "Не удалось открыть книгу.";
    String commandFailed = "Не удалось выполнить команду.";

    Command nextCommand;
    Command chooseCommand;
    Command continueCommand;
    Command restartCommand;
    Command musicCommand;
    Command exitCommand;

    Words() {
        makeCommands();
    }

    /** The package's words; the built-in ones for any it does not name. */
    static Words read(Resources resources) {
        Words words = new Words();
        byte[] data = resources.readStart("/words.txt", MAX_BYTES);
        if (data != null) {
            int start = 0;
            for (int i = 0; i <= data.length; i++) {
                if (i == data.length || data[i] == '\n') {
                    words.take(Utf8.decode(data, start, i - start));
                    start = i + 1;
                }
            }
            words.makeCommands();
        }
        return words;
    }

    private void take(String line) {
        int tab = line.indexOf('\t');
        if (tab <= 0) {
            return;
        }
        String key = line.substring(0, tab);
        String word = line.substring(tab + 1);
        if (key.equals("title")) {
            title = word;
        } else if (key.equals("next")) {
            next = word;
        } else if (key.equals("choose")) {
            choose = word;
        } else if (key.equals("continue")) {
            resumeCommand = word;
        } else if (key.equals("restart")) {
            restart = word;
        } else if (key.equals("music")) {
            music = word;
        } else if (key.equals("exit")) {
            exit = word;
        } else if (key.equals("end")) {
            end = word;
        } else if (key.equals("resume")) {
            resume = word;
        } else if (key.equals("no_chapter")) {
            noChapter = word;
        } else if (key.equals("unreadable_chapter")) {
            unreadableChapter = word;
        } else if (key.equals("no_book")) {
            noBook = word;
        } else if (key.equals("cannot_open")) {
            cannotOpen = word;
        } else if (key.equals("command_failed")) {
            commandFailed = word;
        }
    }

    /**
     * Exit is typed EXIT and added last: phones that place commands by type
     * or by order then keep it off the left soft key, where the centre key
     * would run it.
     */
    private void makeCommands() {
        nextCommand = new Command(next, Command.OK, 1);
        chooseCommand = new Command(choose, Command.OK, 1);
        continueCommand = new Command(resumeCommand, Command.OK, 1);
        restartCommand = new Command(restart, Command.SCREEN, 2);
        musicCommand = new Command(music, Command.SCREEN, 3);
        exitCommand = new Command(exit, Command.EXIT, 4);
    }
}
