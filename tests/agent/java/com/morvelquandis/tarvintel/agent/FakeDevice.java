package com.morvelquandis.tarvintel.agent;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/** A device held in memory, standing in for the Android framework. */
final class FakeDevice implements Device {
    final List<InstalledApp> apps = new ArrayList<>();
    final Map<String, String> labels = new HashMap<>();
    final Map<String, byte[]> icons = new HashMap<>();
    final Set<String> brokenIcons = new HashSet<>();
    final Map<String, PackageDetails> packages = new HashMap<>();
    final Set<String> granted = new HashSet<>();
    final Map<String, Integer> protectionLevels = new HashMap<>();
    Exception listFailure;
    Exception contextFailure;
    boolean hasClipboard = true;
    String clipLabel;
    String clipText;

    /** Two apps, one with a label and an icon, one system app with neither. */
    static FakeDevice sample() {
        FakeDevice d = new FakeDevice();
        d.apps.add(new InstalledApp("com.example.notes", "2.1", 21, 0, null));
        d.apps.add(new InstalledApp("com.android.settings", null, 28, 1, null));
        d.labels.put("com.example.notes", "便签");
        d.icons.put("com.example.notes", "PNG!".getBytes(StandardCharsets.US_ASCII));
        d.packages.put("com.example.notes", new PackageDetails("2.1", 21, 10087,
                new String[] {"android.permission.CAMERA", "", "android.permission.INTERNET"}));
        d.granted.add("com.example.notes/android.permission.CAMERA");
        d.protectionLevels.put("android.permission.CAMERA", 1);
        d.protectionLevels.put("android.permission.INTERNET", 0);
        return d;
    }

    @Override
    public String model() {
        return "Fake TV";
    }

    @Override
    public String release() {
        return "9";
    }

    @Override
    public int sdk() {
        return 28;
    }

    @Override
    public void prepareMainLoop() {}

    @Override
    public void warmup() throws Exception {
        if (contextFailure != null) {
            throw contextFailure;
        }
    }

    @Override
    public List<InstalledApp> installedApps() throws Exception {
        if (listFailure != null) {
            throw listFailure;
        }
        return apps;
    }

    @Override
    public String label(InstalledApp app) {
        String label = labels.get(app.packageName);
        if (label == null) {
            throw new IllegalStateException("no label");
        }
        return label;
    }

    @Override
    public byte[] iconPng(InstalledApp app) {
        if (brokenIcons.contains(app.packageName)) {
            throw new IllegalStateException("cannot draw");
        }
        return icons.get(app.packageName);
    }

    @Override
    public PackageDetails packageDetails(String packageName) throws Exception {
        PackageDetails details = packages.get(packageName);
        if (details == null) {
            throw new Exception("NameNotFoundException " + packageName);
        }
        return details;
    }

    @Override
    public int checkPermission(String permission, String packageName) {
        return granted.contains(packageName + "/" + permission) ? 0 : -1;
    }

    @Override
    public int protectionLevel(String permission) {
        Integer level = protectionLevels.get(permission);
        if (level == null) {
            throw new IllegalArgumentException("unknown permission");
        }
        return level;
    }

    @Override
    public boolean setClipboardText(String label, String text) {
        if (!hasClipboard) {
            return false;
        }
        clipLabel = label;
        clipText = text;
        return true;
    }
}
