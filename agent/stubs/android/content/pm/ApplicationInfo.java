package android.content.pm;

public class ApplicationInfo {
    public int flags;
    public int uid;
}
