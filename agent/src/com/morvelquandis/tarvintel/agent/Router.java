package com.morvelquandis.tarvintel.agent;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Base64;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Route dispatch, the route handlers and the device command runner. */
final class Router {
    static final int EXEC_TIMEOUT_SECS = 10;
    private static final int READ_CHUNK = 4096;
    private static final long STDERR_WAIT_MS = 1000;
    private static final int PASTE_KEY = 279;
    private static final Pattern SCREEN_SIZE = Pattern.compile("(\\d+)\\s*x\\s*(\\d+)");

    private final Device device;
    private final String binDir;
    private final int execTimeoutSecs;

    /** Device commands are run from binDir ("/system/bin" on a device). */
    Router(Device device, String binDir, int execTimeoutSecs) {
        this.device = device;
        this.binDir = binDir;
        this.execTimeoutSecs = execTimeoutSecs;
    }

    void warmup() throws Exception {
        device.warmup();
    }

    String handle(String method, String path, Map<String, String> query, String body) {
        try {
            return dispatch(method, path, query, body);
        } catch (Throwable t) {
            return Json.fail(t.toString());
        }
    }

    private String dispatch(String method, String path, Map<String, String> query, String body) throws Exception {
        if (method.equals("GET")) {
            switch (path) {
                case "/health": return health();
                case "/api/apps": return apps();
                case "/api/apps/details": return appDetails(query.get("pkg"));
                case "/api/screen/size": return screenSize();
                default: break;
            }
        } else if (method.equals("POST")) {
            switch (path) {
                case "/api/apps/permissions": return setPermission(body);
                case "/api/input/text": return inputText(body);
                default: break;
            }
        }
        return Json.fail("未找到路由: " + method + " " + path);
    }

    private String health() {
        return Json.ok("\"api\":1,\"device\":{\"model\":" + Json.str(device.model())
                + ",\"release\":" + Json.str(device.release()) + ",\"sdk\":" + device.sdk() + "}");
    }

    private String apps() {
        StringBuilder items = new StringBuilder();
        try {
            for (InstalledApp app : device.installedApps()) {
                if (items.length() > 0) {
                    items.append(',');
                }
                items.append("{\"package\":").append(Json.str(app.packageName))
                        .append(",\"label\":").append(Json.str(labelOf(app)))
                        .append(",\"versionName\":").append(Json.str(app.versionName))
                        .append(",\"versionCode\":").append(app.versionCode)
                        .append(",\"isSystem\":").append((app.flags & 1) != 0)
                        .append(",\"icon\":").append(Json.str(iconBase64(app)))
                        .append('}');
            }
        } catch (Throwable t) {
            return Json.fail("列出应用失败: " + t);
        }
        return Json.ok("\"apps\":[" + items + "]");
    }

    private String labelOf(InstalledApp app) {
        try {
            String label = device.label(app);
            return label != null ? label : app.packageName;
        } catch (Throwable t) {
            return app.packageName;
        }
    }

    private String iconBase64(InstalledApp app) {
        try {
            byte[] png = device.iconPng(app);
            return png == null ? "" : Base64.getEncoder().encodeToString(png);
        } catch (Throwable t) {
            return "";
        }
    }

    private String appDetails(String pkg) {
        if (pkg == null || pkg.isEmpty()) {
            return Json.fail("缺少参数 pkg");
        }
        try {
            PackageDetails details = device.packageDetails(pkg);
            StringBuilder perms = new StringBuilder();
            if (details.requestedPermissions != null) {
                for (String perm : details.requestedPermissions) {
                    if (perm == null || perm.isEmpty()) {
                        continue;
                    }
                    if (perms.length() > 0) {
                        perms.append(',');
                    }
                    perms.append("{\"name\":").append(Json.str(perm))
                            .append(",\"granted\":").append(isGranted(perm, pkg))
                            .append(",\"runtime\":").append(isRuntime(perm))
                            .append('}');
                }
            }
            return Json.ok("\"package\":" + Json.str(pkg)
                    + ",\"versionName\":" + Json.str(details.versionName)
                    + ",\"versionCode\":" + details.versionCode
                    + ",\"uid\":" + details.uid
                    + ",\"permissions\":[" + perms + "]");
        } catch (Throwable t) {
            return Json.fail("读取应用详情失败: " + t);
        }
    }

    private boolean isGranted(String perm, String pkg) {
        try {
            return device.checkPermission(perm, pkg) == 0;
        } catch (Throwable t) {
            return false;
        }
    }

    private boolean isRuntime(String perm) {
        try {
            return (device.protectionLevel(perm) & 1) != 0;
        } catch (Throwable t) {
            return false;
        }
    }

    private String setPermission(String body) {
        Map<String, Object> request = Json.parseObject(body);
        String pkg = Json.getString(request, "pkg", "");
        String perm = Json.getString(request, "perm", "");
        boolean grant = Json.getBool(request, "grant", true);
        if (pkg.isEmpty() || perm.isEmpty()) {
            return Json.fail("缺少参数 pkg/perm");
        }
        // pm would read a leading "-" as one of its options.
        if (pkg.startsWith("-")) {
            return Json.fail("无效的包名: " + pkg);
        }
        if (perm.startsWith("-")) {
            return Json.fail("无效的权限名: " + perm);
        }
        CmdResult result = runCmd(execTimeoutSecs, tool("pm"), grant ? "grant" : "revoke", pkg, perm);
        if (result.code == 0) {
            return Json.ok("\"output\":" + Json.str(result.out.trim()));
        }
        String err = result.err.trim();
        return Json.fail(!err.isEmpty() ? err : "pm 退出码 " + result.code + ": " + result.out.trim());
    }

    private String inputText(String body) {
        String text = Json.getString(Json.parseObject(body), "text", "");
        try {
            if (!device.setClipboardText("tarvintel", text)) {
                return Json.fail("ClipboardManager 不可用");
            }
        } catch (Throwable t) {
            return Json.fail("写入剪贴板失败: " + t);
        }
        try {
            CmdResult result = runCmd(execTimeoutSecs, tool("input"), "keyevent", String.valueOf(PASTE_KEY));
            if (result.code == 0) {
                return Json.ok("\"output\":" + Json.str("pasted"));
            }
            String err = result.err.trim();
            return Json.fail(!err.isEmpty() ? err : "粘贴按键退出码 " + result.code);
        } catch (Throwable t) {
            return Json.fail("粘贴失败: " + t);
        }
    }

    private String screenSize() {
        CmdResult result = runCmd(execTimeoutSecs, tool("wm"), "size");
        Matcher m = SCREEN_SIZE.matcher(result.out);
        if (!m.find()) {
            return Json.fail("无法解析 wm size 输出: " + result.out);
        }
        return Json.ok("\"width\":" + m.group(1) + ",\"height\":" + m.group(2) + ",\"raw\":" + Json.str(result.out));
    }

    private String tool(String name) {
        return binDir + "/" + name;
    }

    /** What one device command gave. */
    static final class CmdResult {
        final String out;
        final String err;
        final int code;

        CmdResult(String out, String err, int code) {
            this.out = out;
            this.err = err;
            this.code = code;
        }
    }

    /**
     * Runs a command without a shell. It is killed after timeoutSecs (code -1),
     * keeping what it printed until then. Each stream's bytes are collected
     * whole and decoded once, so a character split across reads stays intact.
     */
    static CmdResult runCmd(int timeoutSecs, String... argv) {
        Process process;
        try {
            process = new ProcessBuilder(argv).start();
        } catch (Throwable t) {
            return new CmdResult("", t.toString(), -1);
        }
        try {
            process.getOutputStream().close();
            Drain out = Drain.start(process.getInputStream());
            Drain err = Drain.start(process.getErrorStream());
            int code;
            if (process.waitFor(timeoutSecs, TimeUnit.SECONDS)) {
                code = process.exitValue();
            } else {
                code = -1;
                process.destroyForcibly();
            }
            out.join(STDERR_WAIT_MS);
            err.join(STDERR_WAIT_MS);
            return new CmdResult(out.text(), err.text(), code);
        } catch (Throwable t) {
            return new CmdResult("", t.toString(), -1);
        } finally {
            process.destroyForcibly();
        }
    }

    /** Reads one stream to its end on its own thread. */
    private static final class Drain implements Runnable {
        private final InputStream in;
        private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        private final Thread thread;

        private Drain(InputStream in) {
            this.in = in;
            this.thread = new Thread(this, "cmd-drain");
            this.thread.setDaemon(true);
        }

        static Drain start(InputStream in) {
            Drain drain = new Drain(in);
            drain.thread.start();
            return drain;
        }

        @Override
        public void run() {
            byte[] chunk = new byte[READ_CHUNK];
            try {
                int n;
                while ((n = in.read(chunk)) > 0) {
                    synchronized (bytes) {
                        bytes.write(chunk, 0, n);
                    }
                }
            } catch (IOException ignored) {
                // The command's end, or its kill, closed the stream.
            }
        }

        void join(long millis) throws InterruptedException {
            thread.join(millis);
        }

        String text() {
            synchronized (bytes) {
                return new String(bytes.toByteArray(), StandardCharsets.UTF_8);
            }
        }
    }
}
