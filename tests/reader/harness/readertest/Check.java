package readertest;

import java.util.Objects;

/** A minimal runner: named cases, one line per case, then the tally. */
final class Check {
    interface Body {
        void run() throws Exception;
    }

    private int passed;
    private int failed;

    void test(String name, Body body) {
        try {
            body.run();
            passed++;
            System.out.println("PASS " + name);
        } catch (AssertionError e) {
            failed++;
            System.out.println("FAIL " + name + ": " + e.getMessage());
        } catch (Throwable e) {
            failed++;
            System.out.println("FAIL " + name + ": unexpected " + e);
            e.printStackTrace(System.out);
        }
    }

    /** Prints the tally line and gives the exit code. */
    int finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        return failed == 0 && passed > 0 ? 0 : 1;
    }

    static void that(boolean condition, String message) {
        if (!condition) {
            throw new AssertionError(message);
        }
    }

    static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual)) {
            throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }
}
