package android.content.pm;

import android.graphics.drawable.Drawable;
import java.util.List;

public abstract class PackageManager {
    public static class NameNotFoundException extends Exception {
        private static final long serialVersionUID = 1L;
    }

    public abstract List<PackageInfo> getInstalledPackages(int flags);

    public abstract PackageInfo getPackageInfo(String packageName, int flags) throws NameNotFoundException;

    public abstract int checkPermission(String permName, String packageName);

    public abstract PermissionInfo getPermissionInfo(String permName, int flags) throws NameNotFoundException;

    public abstract CharSequence getApplicationLabel(ApplicationInfo info);

    public abstract Drawable getApplicationIcon(ApplicationInfo info);
}
