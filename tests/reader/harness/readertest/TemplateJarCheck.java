package readertest;

import static readertest.Check.equal;
import static readertest.Check.that;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import javax.imageio.ImageIO;

/**
 * What a phone checks before it runs quillet.jar: the archive's layout, the
 * manifest, and class files a CLDC 1.1 verifier accepts that use nothing
 * beyond the platform's API.
 *
 * Usage: TemplateJarCheck QUILLET.jar API_CLASSES_DIR
 */
public final class TemplateJarCheck {
    private static final String MANIFEST = "META-INF/MANIFEST.MF";

    private final Check check = new Check();
    private final Path jar;
    private final Map<String, byte[]> entries = new LinkedHashMap<>();
    private final Set<String> apiClasses = new TreeSet<>();

    private TemplateJarCheck(Path jar, Path apiClassesDir) throws IOException {
        this.jar = jar;
        try (ZipFile zip = new ZipFile(jar.toFile())) {
            for (ZipEntry entry : java.util.Collections.list(zip.entries())) {
                entries.put(entry.getName(), zip.getInputStream(entry).readAllBytes());
            }
        }
        try (Stream<Path> walk = Files.walk(apiClassesDir)) {
            walk.filter(p -> p.toString().endsWith(".class")).forEach(p -> {
                String name = apiClassesDir.relativize(p).toString();
                apiClasses.add(name.substring(0, name.length() - ".class".length()));
            });
        }
    }

    public static void main(String[] args) throws Exception {
        TemplateJarCheck test = new TemplateJarCheck(Path.of(args[0]), Path.of(args[1]));
        test.archiveLayout();
        test.manifest();
        test.icon();
        test.classFiles();
        test.api();
        System.exit(test.check.finish());
    }

    private void archiveLayout() {
        check.test("the manifest is the first entry; sizes in every local header; no ZIP64",
                () -> {
                    List<String> names = ZipLayout.entriesFrontToBack(jar);
                    equal(MANIFEST, names.get(0), "first entry");
                    equal(new ArrayList<>(entries.keySet()), names, "entries front to back");
                });
        check.test("the archive holds the manifest, the icon and the reader's classes only",
                () -> {
                    for (String name : entries.keySet()) {
                        that(name.equals(MANIFEST) || name.equals("icon.png")
                                || (name.startsWith("hello/") && name.endsWith(".class")),
                                "unexpected entry " + name);
                    }
                });
    }

    private void manifest() {
        String text = new String(entries.getOrDefault(MANIFEST, new byte[0]),
                StandardCharsets.UTF_8);
        Map<String, String> attributes = new LinkedHashMap<>();
        for (String line : text.split("\r\n")) {
            int colon = line.indexOf(": ");
            if (colon > 0) {
                attributes.put(line.substring(0, colon), line.substring(colon + 2));
            }
        }
        check.test("the manifest's lines end with CR LF", () -> {
            that(text.endsWith("\r\n"), "last line end");
            that(!text.replace("\r\n", "").contains("\n"), "a lone line feed");
        });
        // The packager's descriptors name the same; a phone refuses a package
        // whose descriptor and manifest disagree.
        String[][] rows = {
            {"MIDlet-1", "HelloMidlet, ,hello.MainMidlet"},
            {"MIDlet-Vendor", "Tarnwell"},
            {"MIDlet-Version", "0.1"},
            {"MIDlet-Icon", "/icon.png"},
            {"MicroEdition-Configuration", "CLDC-1.1"},
            {"MicroEdition-Profile", "MIDP-2.0"},
            {"Manifest-Version", "1.0"},
        };
        for (String[] row : rows) {
            check.test("manifest " + row[0], () -> equal(row[1], attributes.get(row[0]), row[0]));
        }
        check.test("manifest MIDlet-Name", () -> {
            that(attributes.get("MIDlet-Name") != null, "no MIDlet-Name");
            that(!attributes.get("MIDlet-Name").isEmpty(), "empty MIDlet-Name");
        });
        check.test("the MIDlet is a public class with a public constructor without arguments",
                () -> {
                    byte[] bytes = entries.get("hello/MainMidlet.class");
                    that(bytes != null, "no hello/MainMidlet.class");
                    ClassFile midlet = ClassFile.parse(bytes);
                    final int publicFlag = 0x0001;
                    final int abstractFlag = 0x0400;
                    that((midlet.access & publicFlag) != 0, "not public");
                    that((midlet.access & abstractFlag) == 0, "abstract");
                    equal("javax/microedition/midlet/MIDlet", midlet.superName, "superclass");
                    that(midlet.methods.stream().anyMatch(m -> m.name.equals("<init>")
                            && m.descriptor.equals("()V") && (m.access & publicFlag) != 0),
                            "no public MainMidlet()");
                });
    }

    private void icon() {
        check.test("the icon is a small PNG", () -> {
            byte[] png = entries.get("icon.png");
            that(png != null, "no icon.png");
            BufferedImage image = ImageIO.read(new ByteArrayInputStream(png));
            that(image != null, "icon.png is no picture");
            that(image.getWidth() <= 64 && image.getHeight() <= 64, "icon larger than 64x64");
        });
    }

    private void classFiles() {
        for (Map.Entry<String, byte[]> entry : entries.entrySet()) {
            if (!entry.getKey().endsWith(".class")) {
                continue;
            }
            String name = entry.getKey();
            check.test(name + " is a preverified CLDC class file", () -> {
                ClassFile file = ClassFile.parse(entry.getValue());
                boolean oldEnough = (file.major == 45 && file.minor >= 3)
                        || file.major == 46 || file.major == 47;
                that(oldEnough, "version " + file.major + "." + file.minor);
                for (ClassFile.Method m : file.methods) {
                    if (m.code == null) {
                        continue;
                    }
                    that(!ClassFile.usesSubroutines(m), m.name + " uses jsr/ret");
                    that(!ClassFile.branches(m) || m.stackMap, m.name + m.descriptor
                            + " branches without a StackMap");
                }
            });
            check.test(name + " uses no class beyond the platform's API", () -> {
                ClassFile file = ClassFile.parse(entry.getValue());
                Set<String> foreign = new TreeSet<>();
                for (String used : file.referencedClasses) {
                    if (!apiClasses.contains(used) && !entries.containsKey(used + ".class")) {
                        foreign.add(used);
                    }
                }
                equal(Set.of(), foreign, "classes outside the API");
            });
        }
    }

    private void api() {
        check.test("the API classes lie in CLDC's and MIDP's packages only", () -> {
            for (String name : apiClasses) {
                String pkg = name.substring(0, name.lastIndexOf('/'));
                that(Set.of("java/lang", "java/io", "java/util", "javax/microedition/midlet",
                        "javax/microedition/lcdui", "javax/microedition/media",
                        "javax/microedition/rms").contains(pkg), "class " + name);
            }
        });
        check.test("every API member the reader uses exists on the headless phone", () -> {
            Set<String> missing = new TreeSet<>();
            for (Map.Entry<String, byte[]> entry : entries.entrySet()) {
                if (!entry.getKey().endsWith(".class")) {
                    continue;
                }
                for (ClassFile.MemberRef ref : ClassFile.parse(entry.getValue()).memberRefs) {
                    if (ref.owner.startsWith("javax/microedition/") && !Members.exists(ref)) {
                        missing.add(ref.toString());
                    }
                }
            }
            equal(Set.of(), missing, "members the headless phone lacks");
        });
    }
}
