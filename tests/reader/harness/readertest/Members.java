package readertest;

import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;

/** Looks a class file's member reference up among the loaded classes. */
final class Members {
    private Members() {}

    static boolean exists(ClassFile.MemberRef ref) {
        Class<?> owner;
        try {
            owner = Class.forName(ref.owner.replace('/', '.'), false,
                    Members.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            return false;
        }
        return ref.method ? hasMethod(owner, ref) : hasField(owner, ref);
    }

    private static boolean hasMethod(Class<?> type, ClassFile.MemberRef ref) {
        if (ref.name.equals("<init>")) {
            for (Constructor<?> c : type.getDeclaredConstructors()) {
                if ((descriptor(c.getParameterTypes()) + "V").equals(ref.descriptor)) {
                    return true;
                }
            }
            return false;
        }
        for (Class<?> t = type; t != null; t = t.getSuperclass()) {
            for (Method m : t.getDeclaredMethods()) {
                String d = descriptor(m.getParameterTypes()) + descriptor(m.getReturnType());
                if (m.getName().equals(ref.name) && d.equals(ref.descriptor)) {
                    return true;
                }
            }
            for (Class<?> i : t.getInterfaces()) {
                if (hasMethod(i, ref)) {
                    return true;
                }
            }
        }
        return false;
    }

    private static boolean hasField(Class<?> type, ClassFile.MemberRef ref) {
        for (Class<?> t = type; t != null; t = t.getSuperclass()) {
            for (Field f : t.getDeclaredFields()) {
                if (f.getName().equals(ref.name) && descriptor(f.getType()).equals(ref.descriptor)) {
                    return true;
                }
            }
        }
        return false;
    }

    private static String descriptor(Class<?>[] parameters) {
        StringBuilder d = new StringBuilder("(");
        for (Class<?> p : parameters) {
            d.append(descriptor(p));
        }
        return d.append(')').toString();
    }

    private static String descriptor(Class<?> type) {
        if (type.isArray()) {
            return type.getName().replace('.', '/');
        }
        if (!type.isPrimitive()) {
            return "L" + type.getName().replace('.', '/') + ";";
        }
        switch (type.getName()) {
            case "void": return "V";
            case "boolean": return "Z";
            case "byte": return "B";
            case "char": return "C";
            case "short": return "S";
            case "int": return "I";
            case "long": return "J";
            case "float": return "F";
            case "double": return "D";
            default: throw new IllegalArgumentException(type.getName());
        }
    }
}
