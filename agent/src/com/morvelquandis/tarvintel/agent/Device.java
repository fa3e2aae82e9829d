package com.morvelquandis.tarvintel.agent;

import java.util.List;

/**
 * Everything the agent asks of the Android system. The real implementation
 * is {@link AndroidDevice}; the rest of the agent is plain Java and runs
 * against a stand-in on a desktop JVM.
 */
interface Device {
    String model();

    String release();

    int sdk();

    /** Prepares the process's main message loop. */
    void prepareMainLoop() throws Exception;

    /** Obtains the system context now, so that the first request is fast. */
    void warmup() throws Exception;

    /** Installed packages with application information, in the package manager's order. */
    List<InstalledApp> installedApps() throws Exception;

    /** The application label, or null when it has none. */
    String label(InstalledApp app) throws Exception;

    /** A PNG of the application icon, or null when it has none. */
    byte[] iconPng(InstalledApp app) throws Exception;

    /** Fails when the package is not installed. */
    PackageDetails packageDetails(String packageName) throws Exception;

    /** The package manager's permission check: 0 means granted. */
    int checkPermission(String permission, String packageName) throws Exception;

    int protectionLevel(String permission) throws Exception;

    /** Puts a plain-text clip on the clipboard; false when there is no clipboard service. */
    boolean setClipboardText(String label, String text) throws Exception;
}
