package readertest;

import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Just enough of a class file for the checks phones make before running one. */
final class ClassFile {
    static final class Method {
        String name;
        String descriptor;
        int access;
        byte[] code;
        int exceptionHandlers;
        boolean stackMap;
    }

    /** A field or method of another class that this class uses. */
    static final class MemberRef {
        final String owner;
        final String name;
        final String descriptor;
        final boolean method;

        MemberRef(String owner, String name, String descriptor, boolean method) {
            this.owner = owner;
            this.name = name;
            this.descriptor = descriptor;
            this.method = method;
        }

        @Override
        public String toString() {
            return owner + "." + name + descriptor;
        }
    }

    private static final Pattern CLASS_IN_DESCRIPTOR = Pattern.compile("L([^;]+);");

    int minor;
    int major;
    int access;
    String name;
    String superName;
    final List<Method> methods = new ArrayList<>();
    final List<MemberRef> memberRefs = new ArrayList<>();
    /** Every class named by a class constant or inside any descriptor. */
    final Set<String> referencedClasses = new TreeSet<>();

    private Object[] pool;
    private DataInputStream in;

    static ClassFile parse(byte[] bytes) throws IOException {
        ClassFile file = new ClassFile();
        file.read(new DataInputStream(new ByteArrayInputStream(bytes)));
        return file;
    }

    private void read(DataInputStream data) throws IOException {
        in = data;
        if (in.readInt() != 0xCAFEBABE) {
            throw new IOException("not a class file");
        }
        minor = in.readUnsignedShort();
        major = in.readUnsignedShort();
        readPool();
        access = in.readUnsignedShort();
        name = className(in.readUnsignedShort());
        int superIndex = in.readUnsignedShort();
        superName = superIndex == 0 ? null : className(superIndex);
        int interfaces = in.readUnsignedShort();
        for (int i = 0; i < interfaces; i++) {
            in.readUnsignedShort();
        }
        int fields = in.readUnsignedShort();
        for (int i = 0; i < fields; i++) {
            readMember();
        }
        int methodCount = in.readUnsignedShort();
        for (int i = 0; i < methodCount; i++) {
            methods.add(readMember());
        }
        collectReferences();
    }

    private void readPool() throws IOException {
        int count = in.readUnsignedShort();
        pool = new Object[count];
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case 1: pool[i] = in.readUTF(); break;
                case 3: case 4: in.readInt(); break;
                case 5: case 6: in.readLong(); i++; break;
                case 7: case 8: case 16: case 19: case 20:
                    pool[i] = new int[] {tag, in.readUnsignedShort()};
                    break;
                case 9: case 10: case 11: case 12: case 17: case 18:
                    pool[i] = new int[] {tag, in.readUnsignedShort(), in.readUnsignedShort()};
                    break;
                case 15: pool[i] = new int[] {tag, in.readUnsignedByte(), in.readUnsignedShort()};
                    break;
                default: throw new IOException("constant pool tag " + tag);
            }
        }
    }

    private Method readMember() throws IOException {
        Method m = new Method();
        m.access = in.readUnsignedShort();
        m.name = utf(in.readUnsignedShort());
        m.descriptor = utf(in.readUnsignedShort());
        addDescriptor(m.descriptor);
        int attributes = in.readUnsignedShort();
        for (int i = 0; i < attributes; i++) {
            String attribute = utf(in.readUnsignedShort());
            int length = in.readInt();
            if (attribute.equals("Code")) {
                readCode(m);
            } else {
                in.skipBytes(length);
            }
        }
        return m;
    }

    private void readCode(Method m) throws IOException {
        in.readUnsignedShort(); // max stack
        in.readUnsignedShort(); // max locals
        m.code = new byte[in.readInt()];
        in.readFully(m.code);
        m.exceptionHandlers = in.readUnsignedShort();
        in.skipBytes(8 * m.exceptionHandlers);
        int attributes = in.readUnsignedShort();
        for (int i = 0; i < attributes; i++) {
            String attribute = utf(in.readUnsignedShort());
            in.skipBytes(in.readInt());
            m.stackMap |= attribute.equals("StackMap");
        }
    }

    private void collectReferences() {
        for (Object entry : pool) {
            if (!(entry instanceof int[])) {
                continue;
            }
            int[] e = (int[]) entry;
            if (e[0] == 7) {
                addClassName(utf(e[1]));
            } else if (e[0] == 9 || e[0] == 10 || e[0] == 11) {
                int[] nameAndType = (int[]) pool[e[2]];
                String descriptor = utf(nameAndType[2]);
                memberRefs.add(new MemberRef(className(e[1]), utf(nameAndType[1]), descriptor,
                        e[0] != 9));
                addDescriptor(descriptor);
            } else if (e[0] == 12 || e[0] == 16) {
                addDescriptor(utf(e[e[0] == 12 ? 2 : 1]));
            }
        }
    }

    private void addClassName(String className) {
        if (className.startsWith("[")) {
            addDescriptor(className);
        } else {
            referencedClasses.add(className);
        }
    }

    private void addDescriptor(String descriptor) {
        Matcher m = CLASS_IN_DESCRIPTOR.matcher(descriptor);
        while (m.find()) {
            referencedClasses.add(m.group(1));
        }
    }

    private String utf(int index) {
        return (String) pool[index];
    }

    private String className(int index) {
        return utf(((int[]) pool[index])[1]);
    }

    // ---- bytecode ----

    private static final int TABLESWITCH = 0xAA;
    private static final int LOOKUPSWITCH = 0xAB;
    private static final int WIDE = 0xC4;

    /** Whether the method jumps anywhere: then phones want a StackMap for it. */
    static boolean branches(Method m) {
        if (m.exceptionHandlers > 0) {
            return true;
        }
        for (int op : opcodes(m.code)) {
            if ((op >= 0x99 && op <= 0xAB) || (op >= 0xC6 && op <= 0xC9)) {
                return true;
            }
        }
        return false;
    }

    /** jsr, ret and jsr_w: CLDC verifiers refuse them. */
    static boolean usesSubroutines(Method m) {
        for (int op : opcodes(m.code)) {
            if (op == 0xA8 || op == 0xA9 || op == 0xC9) {
                return true;
            }
        }
        return false;
    }

    private static List<Integer> opcodes(byte[] code) {
        List<Integer> ops = new ArrayList<>();
        int pc = 0;
        while (pc < code.length) {
            int op = code[pc] & 0xFF;
            ops.add(op);
            pc += length(code, pc, op);
        }
        return ops;
    }

    private static int length(byte[] code, int pc, int op) {
        if (op == TABLESWITCH || op == LOOKUPSWITCH) {
            int at = (pc + 4) & ~3; // operands are aligned to four bytes
            if (op == TABLESWITCH) {
                int low = readInt(code, at + 4);
                int high = readInt(code, at + 8);
                return at - pc + 12 + 4 * (high - low + 1);
            }
            return at - pc + 8 + 8 * readInt(code, at + 4);
        }
        if (op == WIDE) {
            return (code[pc + 1] & 0xFF) == 0x84 ? 6 : 4;
        }
        return FIXED_LENGTHS[op];
    }

    private static int readInt(byte[] code, int at) {
        return ((code[at] & 0xFF) << 24) | ((code[at + 1] & 0xFF) << 16)
                | ((code[at + 2] & 0xFF) << 8) | (code[at + 3] & 0xFF);
    }

    private static final int[] FIXED_LENGTHS = new int[256];

    static {
        java.util.Arrays.fill(FIXED_LENGTHS, 1);
        set(2, 0x10, 0x12, 0xA9, 0xBC); // bipush ldc ret newarray
        set(2, range(0x15, 0x19)); // loads with an index
        set(2, range(0x36, 0x3A)); // stores with an index
        set(3, 0x11, 0x13, 0x14, 0x84, 0xBB, 0xBD, 0xC0, 0xC1, 0xC6, 0xC7);
        set(3, range(0x99, 0xA8)); // conditional branches, goto, jsr
        set(3, range(0xB2, 0xB8)); // field access, invokevirtual/special/static
        set(4, 0xC5); // multianewarray
        set(5, 0xB9, 0xBA, 0xC8, 0xC9); // invokeinterface, invokedynamic, goto_w, jsr_w
    }

    private static int[] range(int from, int to) {
        int[] ops = new int[to - from + 1];
        for (int i = 0; i < ops.length; i++) {
            ops[i] = from + i;
        }
        return ops;
    }

    private static void set(int length, int... ops) {
        for (int op : ops) {
            FIXED_LENGTHS[op] = length;
        }
    }
}
