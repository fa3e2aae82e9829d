package com.morvelquandis.tarvintel.agent;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.util.Collections;
import java.util.Map;
import org.junit.Before;
import org.junit.Test;

public class RouterTest {
    private FakeDevice device;
    private ToolDir tools;

    @Before
    public void setUp() throws Exception {
        device = FakeDevice.sample();
        tools = new ToolDir();
        // pm echoes its arguments; a few package names choose a failure instead.
        tools.tool("pm", "case \"$2\" in\n"
                + "  denied) echo 'Exception: not allowed' >&2; exit 255;;\n"
                + "  quiet) echo ' partial '; exit 3;;\n"
                + "  slow) exec sleep 30;;\n"
                + "esac\n"
                + "echo \" $1 $2 $3 \"");
    }

    private String get(String path, Map<String, String> query) {
        return new Router(device, tools.path(), 1).handle("GET", path, query, null);
    }

    private String post(String path, String body) {
        return new Router(device, tools.path(), 1).handle("POST", path, Collections.emptyMap(), body);
    }

    @Test
    public void healthNeedsNoContext() {
        device.contextFailure = new IllegalStateException("no context");
        assertEquals("{\"ok\":true,\"api\":1,\"device\":{\"model\":\"Fake TV\",\"release\":\"9\",\"sdk\":28}}",
                get("/health", Collections.emptyMap()));
    }

    @Test
    public void unknownRoutesNameMethodAndPath() {
        assertEquals(Json.fail("未找到路由: get /health"),
                new Router(device, tools.path(), 1).handle("get", "/health", Collections.emptyMap(), null));
        assertEquals(Json.fail("未找到路由: POST /health"), post("/health", null));
    }

    @Test
    public void listsAppsWithLabelAndIconFallbacks() {
        device.brokenIcons.add("com.android.settings");
        assertEquals("{\"ok\":true,\"apps\":["
                + "{\"package\":\"com.example.notes\",\"label\":\"便签\",\"versionName\":\"2.1\",\"versionCode\":21,"
                + "\"isSystem\":false,\"icon\":\"UE5HIQ==\"},"
                + "{\"package\":\"com.android.settings\",\"label\":\"com.android.settings\",\"versionName\":\"\","
                + "\"versionCode\":28,\"isSystem\":true,\"icon\":\"\"}]}",
                get("/api/apps", Collections.emptyMap()));
    }

    @Test
    public void listFailureEndsTheRoute() {
        device.listFailure = new IllegalStateException("boom");
        assertEquals(Json.fail("列出应用失败: java.lang.IllegalStateException: boom"),
                get("/api/apps", Collections.emptyMap()));
    }

    @Test
    public void detailsReportPermissionsInOrderSkippingEmptyNames() {
        assertEquals("{\"ok\":true,\"package\":\"com.example.notes\",\"versionName\":\"2.1\",\"versionCode\":21,"
                + "\"uid\":10087,\"permissions\":["
                + "{\"name\":\"android.permission.CAMERA\",\"granted\":true,\"runtime\":true},"
                + "{\"name\":\"android.permission.INTERNET\",\"granted\":false,\"runtime\":false}]}",
                get("/api/apps/details", Collections.singletonMap("pkg", "com.example.notes")));
    }

    @Test
    public void detailsNeedAnInstalledPackage() {
        assertEquals(Json.fail("缺少参数 pkg"), get("/api/apps/details", Collections.emptyMap()));
        assertEquals(Json.fail("缺少参数 pkg"), get("/api/apps/details", Collections.singletonMap("pkg", "")));
        assertEquals(Json.fail("读取应用详情失败: java.lang.Exception: NameNotFoundException x.y"),
                get("/api/apps/details", Collections.singletonMap("pkg", "x.y")));
    }

    @Test
    public void permissionChangeRunsPmGrantOrRevoke() {
        String[][] cases = {
            {"{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":true}", "grant a.b P"},
            {"{\"pkg\":\"a.b\",\"perm\":\"P\"}", "grant a.b P"},
            {"{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":7}", "grant a.b P"},
            {"{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":\"True\"}", "grant a.b P"},
            {"{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":\"no\"}", "revoke a.b P"},
            {"{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":false}", "revoke a.b P"},
        };
        for (String[] c : cases) {
            assertEquals(c[0], Json.ok("\"output\":" + Json.str(c[1])), post("/api/apps/permissions", c[0]));
        }
    }

    @Test
    public void permissionChangeFailures() {
        String[][] cases = {
            {null, "缺少参数 pkg/perm"},
            {"{\"pkg\":\"a.b\"}", "缺少参数 pkg/perm"},
            {"{\"pkg\":\"denied\",\"perm\":\"P\"}", "Exception: not allowed"},
            {"{\"pkg\":\"quiet\",\"perm\":\"P\"}", "pm 退出码 3: partial"},
            {"{\"pkg\":\"--user\",\"perm\":\"P\"}", "无效的包名: --user"},
            {"{\"pkg\":\"-a.b\",\"perm\":\"P\"}", "无效的包名: -a.b"},
            {"{\"pkg\":\"a.b\",\"perm\":\"-g\"}", "无效的权限名: -g"},
        };
        for (String[] c : cases) {
            assertEquals(String.valueOf(c[0]), Json.fail(c[1]), post("/api/apps/permissions", c[0]));
        }
    }

    @Test
    public void aCommandPastItsLimitIsKilledWithCodeMinusOne() {
        long start = System.nanoTime();
        assertEquals(Json.fail("pm 退出码 -1: "), post("/api/apps/permissions", "{\"pkg\":\"slow\",\"perm\":\"P\"}"));
        assertTrue((System.nanoTime() - start) / 1_000_000 < 10_000);
    }

    @Test
    public void pastePutsTheTextOnTheClipboardAndPressesPaste() throws Exception {
        tools.tool("input", "[ \"$1 $2\" = \"keyevent 279\" ] || exit 9");
        assertEquals(Json.ok("\"output\":\"pasted\""), post("/api/input/text", "{\"text\":\"你好\"}"));
        assertEquals("tarvintel", device.clipLabel);
        assertEquals("你好", device.clipText);
    }

    @Test
    public void pasteFailures() throws Exception {
        tools.tool("input", "exit 4");
        assertEquals(Json.fail("粘贴按键退出码 4"), post("/api/input/text", "{\"text\":\"x\"}"));
        tools.tool("input", "echo 'no key' >&2; exit 4");
        assertEquals(Json.fail("no key"), post("/api/input/text", "{\"text\":\"x\"}"));
        device.hasClipboard = false;
        assertEquals(Json.fail("ClipboardManager 不可用"), post("/api/input/text", "{\"text\":\"x\"}"));
    }

    @Test
    public void screenSizeFromWm() throws Exception {
        tools.tool("wm", "echo 'Physical size: 1080 x1920'");
        assertEquals("{\"ok\":true,\"width\":1080,\"height\":1920,\"raw\":\"Physical size: 1080 x1920\\n\"}",
                get("/api/screen/size", Collections.emptyMap()));
        tools.tool("wm", "echo 'no display'");
        assertEquals(Json.fail("无法解析 wm size 输出: no display\n"), get("/api/screen/size", Collections.emptyMap()));
    }
}
