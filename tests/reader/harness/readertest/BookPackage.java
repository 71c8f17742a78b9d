package readertest;

import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Enumeration;
import java.util.Map;
import java.util.TreeMap;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;
import javax.imageio.ImageIO;

/**
 * The files of a book package as the packager writes them: book.txt, one
 * file per chapter at its id's path, pictures and music; all text in
 * Windows-1251 with line feeds. Written out as a package folder, or packed
 * over the template into a .jar with UTF-8 entry names.
 */
final class BookPackage {
    static final Charset CP1251 = Charset.forName("windows-1251");

    private final Map<String, byte[]> files = new TreeMap<>();

    BookPackage index(String... ids) {
        StringBuilder index = new StringBuilder();
        for (String id : ids) {
            index.append(id).append('\n');
        }
        return file("/book.txt", index.toString().getBytes(CP1251));
    }

    BookPackage text(String id, String next, String splash, String text) {
        return chapter(id, next, splash, ' ', text);
    }

    BookPackage question(String id, String next, String splash, String text) {
        return chapter(id, next, splash, '`', text);
    }

    BookPackage chapter(String id, String next, String splash, char type, String text) {
        String content = next + "\n" + splash + "\n" + type + text;
        return file(id, content.getBytes(CP1251));
    }

    /** path as in the package, with a leading "/"; null content takes the file out. */
    BookPackage file(String path, byte[] content) {
        if (content == null) {
            files.remove(path.substring(1));
        } else {
            files.put(path.substring(1), content);
        }
        return this;
    }

    static byte[] png(int width, int height) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ImageIO.write(new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB), "png", out);
        return out.toByteArray();
    }

    Path writeFolder(Path root) throws IOException {
        for (Map.Entry<String, byte[]> file : files.entrySet()) {
            Path target = root.resolve(file.getKey());
            Files.createDirectories(target.getParent());
            Files.write(target, file.getValue());
        }
        return root;
    }

    /** The template's entries first, then the book's files. */
    Path packOver(Path template, Path jar) throws IOException {
        Files.createDirectories(jar.getParent());
        try (ZipFile base = new ZipFile(template.toFile());
                ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(jar))) {
            for (Enumeration<? extends ZipEntry> e = base.entries(); e.hasMoreElements();) {
                ZipEntry entry = e.nextElement();
                out.putNextEntry(new ZipEntry(entry.getName()));
                base.getInputStream(entry).transferTo(out);
            }
            for (Map.Entry<String, byte[]> file : files.entrySet()) {
                out.putNextEntry(new ZipEntry(file.getKey()));
                out.write(file.getValue());
            }
        }
        return jar;
    }
}
