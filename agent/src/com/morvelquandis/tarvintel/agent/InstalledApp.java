package com.morvelquandis.tarvintel.agent;

/** One package of the installed list, as far as the app list needs it. */
final class InstalledApp {
    final String packageName;
    final String versionName;
    final int versionCode;
    final int flags;
    /** Whatever the device needs to read the label and icon again. */
    final Object handle;

    InstalledApp(String packageName, String versionName, int versionCode, int flags, Object handle) {
        this.packageName = packageName;
        this.versionName = versionName;
        this.versionCode = versionCode;
        this.flags = flags;
        this.handle = handle;
    }
}
