package android.content.pm;

public class PermissionInfo {
    public int protectionLevel;
}
