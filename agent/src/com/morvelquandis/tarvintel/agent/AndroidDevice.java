package com.morvelquandis.tarvintel.agent;

import android.content.ClipData;
import android.content.ClipboardManager;
import android.content.Context;
import android.content.pm.ApplicationInfo;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.graphics.Bitmap;
import android.graphics.Canvas;
import android.graphics.drawable.BitmapDrawable;
import android.graphics.drawable.Drawable;
import android.os.Build;
import android.os.Looper;
import java.io.ByteArrayOutputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.List;

/** The Android framework behind {@link Device}. */
final class AndroidDevice implements Device {
    private static final int GET_PERMISSIONS = 4096;
    private static final int ICON_FALLBACK_SIZE = 48;
    private static final Object CONTEXT_LOCK = new Object();
    private static Context ctx;

    @Override
    public String model() {
        return Build.MODEL;
    }

    @Override
    public String release() {
        return Build.VERSION.RELEASE;
    }

    @Override
    public int sdk() {
        return Build.VERSION.SDK_INT;
    }

    @Override
    public void prepareMainLoop() {
        Looper.prepareMainLooper();
    }

    @Override
    public void warmup() throws Exception {
        context();
    }

    /** The system context, created once under a process-wide lock; a failed attempt caches nothing. */
    static Context context() throws Exception {
        synchronized (CONTEXT_LOCK) {
            if (ctx != null) {
                return ctx;
            }
            Class<?> activityThread = Class.forName("android.app.ActivityThread");
            Method systemMain = activityThread.getDeclaredMethod("systemMain");
            systemMain.setAccessible(true);
            Method getSystemContext = activityThread.getDeclaredMethod("getSystemContext");
            getSystemContext.setAccessible(true);
            try {
                Object thread = systemMain.invoke(null);
                ctx = (Context) getSystemContext.invoke(thread);
            } catch (InvocationTargetException | IllegalAccessException e) {
                Throwable cause = e.getCause() != null ? e.getCause() : e;
                throw new IllegalStateException("获取系统 Context 失败: " + cause, e);
            }
            return ctx;
        }
    }

    private static PackageManager packageManager() throws Exception {
        return context().getPackageManager();
    }

    @Override
    public List<InstalledApp> installedApps() throws Exception {
        List<InstalledApp> apps = new ArrayList<>();
        for (PackageInfo info : packageManager().getInstalledPackages(0)) {
            ApplicationInfo app = info.applicationInfo;
            if (app == null) {
                continue;
            }
            apps.add(new InstalledApp(info.packageName, info.versionName, info.versionCode, app.flags, app));
        }
        return apps;
    }

    @Override
    public String label(InstalledApp app) throws Exception {
        CharSequence label = packageManager().getApplicationLabel((ApplicationInfo) app.handle);
        return label == null ? null : label.toString();
    }

    @Override
    public byte[] iconPng(InstalledApp app) throws Exception {
        Drawable drawable = packageManager().getApplicationIcon((ApplicationInfo) app.handle);
        if (drawable == null) {
            return null;
        }
        Bitmap bitmap = toBitmap(drawable);
        if (bitmap == null) {
            return null;
        }
        ByteArrayOutputStream png = new ByteArrayOutputStream();
        if (!bitmap.compress(Bitmap.CompressFormat.PNG, 100, png)) {
            return null;
        }
        return png.toByteArray();
    }

    private static Bitmap toBitmap(Drawable drawable) {
        if (drawable instanceof BitmapDrawable) {
            return ((BitmapDrawable) drawable).getBitmap();
        }
        int width = drawable.getIntrinsicWidth();
        int height = drawable.getIntrinsicHeight();
        if (width <= 0 || height <= 0) {
            width = ICON_FALLBACK_SIZE;
            height = ICON_FALLBACK_SIZE;
        }
        Bitmap bitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
        drawable.setBounds(0, 0, width, height);
        drawable.draw(new Canvas(bitmap));
        return bitmap;
    }

    @Override
    public PackageDetails packageDetails(String packageName) throws Exception {
        PackageInfo info = packageManager().getPackageInfo(packageName, GET_PERMISSIONS);
        int uid = info.applicationInfo == null ? -1 : info.applicationInfo.uid;
        return new PackageDetails(info.versionName, info.versionCode, uid, info.requestedPermissions);
    }

    @Override
    public int checkPermission(String permission, String packageName) throws Exception {
        return packageManager().checkPermission(permission, packageName);
    }

    @Override
    public int protectionLevel(String permission) throws Exception {
        return packageManager().getPermissionInfo(permission, 0).protectionLevel;
    }

    @Override
    public boolean setClipboardText(String label, String text) throws Exception {
        Object service = context().getSystemService("clipboard");
        if (!(service instanceof ClipboardManager)) {
            return false;
        }
        ((ClipboardManager) service).setPrimaryClip(ClipData.newPlainText(label, text));
        return true;
    }
}
