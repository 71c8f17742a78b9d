package javax.microedition.media;

public interface Controllable {}
