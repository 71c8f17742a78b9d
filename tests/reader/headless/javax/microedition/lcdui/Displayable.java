package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.List;
import javax.microedition.midlet.Heap;

public abstract class Displayable {
    private String title;
    private final List<Command> commands = new ArrayList<>();
    private CommandListener listener;

    Displayable(String title) {
        Heap.take(getClass().getSimpleName());
        this.title = title;
    }

    public String getTitle() {
        return title;
    }

    public void setTitle(String s) {
        title = s;
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        if (!commands.contains(cmd)) {
            commands.add(cmd);
        }
    }

    public void removeCommand(Command cmd) {
        commands.remove(cmd);
    }

    public void setCommandListener(CommandListener l) {
        listener = l;
    }

    public List<Command> commands() {
        return commands;
    }

    public List<String> commandLabels() {
        List<String> labels = new ArrayList<>();
        for (Command c : commands) {
            labels.add(c.getLabel());
        }
        return labels;
    }

    /** Presses the command with this label, as the user would. */
    public void fire(String label) {
        for (Command c : commands) {
            if (c.getLabel().equals(label)) {
                if (listener != null) {
                    listener.commandAction(c, this);
                }
                return;
            }
        }
        throw new IllegalStateException("no command \"" + label + "\" on this screen: "
                + commandLabels());
    }
}
