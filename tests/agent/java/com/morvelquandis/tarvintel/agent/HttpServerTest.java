package com.morvelquandis.tarvintel.agent;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.InetAddress;
import java.net.Socket;
import java.net.SocketException;
import java.net.SocketTimeoutException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class HttpServerTest {
    private static final String TOKEN = "0123456789abcdef0123456789abcdef";
    private static final String AUTH = "X-Tarvintel-Token: " + TOKEN + "\r\n";
    private static final String HEALTH =
            "{\"ok\":true,\"api\":1,\"device\":{\"model\":\"Fake TV\",\"release\":\"9\",\"sdk\":28}}";

    private HttpServer server;

    @Before
    public void setUp() throws Exception {
        start(HttpServer.CAPACITY);
    }

    private void start(int capacity) throws Exception {
        ToolDir tools = new ToolDir().tool("pm", "echo \"$1 $2 $3\"");
        Router router = new Router(FakeDevice.sample(), tools.path(), 1);
        server = new HttpServer(InetAddress.getByName("127.0.0.1"), 0, router, TOKEN, capacity);
        Thread serving = new Thread(server::serve, "serve");
        serving.setDaemon(true);
        serving.start();
    }

    @After
    public void tearDown() {
        server.close();
    }

    /** Sends the request bytes, half-closes, and returns everything the server wrote. */
    private String exchange(byte[] request) throws IOException {
        return exchange(request, 15000);
    }

    /** As exchange, failing with SocketTimeoutException when the server is silent for `timeoutMs`. */
    private String exchange(byte[] request, int timeoutMs) throws IOException {
        try (Socket socket = new Socket(InetAddress.getByName("127.0.0.1"), server.port())) {
            socket.setSoTimeout(timeoutMs);
            socket.getOutputStream().write(request);
            socket.shutdownOutput();
            return readAll(socket.getInputStream());
        }
    }

    private String exchange(String request) throws IOException {
        return exchange(request.getBytes(StandardCharsets.UTF_8));
    }

    private static String readAll(InputStream in) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        int n;
        while ((n = in.read(buffer)) > 0) {
            out.write(buffer, 0, n);
        }
        return new String(out.toByteArray(), StandardCharsets.UTF_8);
    }

    private static String body(String response) {
        return response.substring(response.indexOf("\r\n\r\n") + 4);
    }

    @Test
    public void answersHealthWithTheExactHead() throws IOException {
        String response = exchange("GET /health HTTP/1.1\r\n" + AUTH + "\r\n");
        assertEquals("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                + HEALTH.length() + "\r\nConnection: close\r\n\r\n" + HEALTH, response);
    }

    @Test
    public void contentLengthCountsUtf8Bytes() throws IOException {
        String response = exchange("GET /health HTTP/1.1\r\n\r\n");
        String body = body(response);
        assertEquals(Json.fail("未授权"), body);
        assertTrue(response, response.contains("Content-Length: " + body.getBytes(StandardCharsets.UTF_8).length
                + "\r\n"));
    }

    @Test
    public void refusesRequestsWithoutTheToken() throws IOException {
        String[] heads = {
            "GET /health HTTP/1.1\r\n\r\n",
            "GET /health HTTP/1.1\r\nX-Tarvintel-Token: wrong\r\n\r\n",
            "GET /health HTTP/1.1\r\nX-Tarvintel-Token: \r\n\r\n",
            "POST /api/apps/permissions HTTP/1.1\r\nContent-Length: 36\r\n\r\n{\"pkg\":\"a\",\"perm\":\"b\",\"grant\":true}",
        };
        for (String head : heads) {
            assertEquals(head, Json.fail("未授权"), body(exchange(head)));
        }
        assertEquals(HEALTH, body(exchange("GET /health HTTP/1.1\r\nx-tarvintel-token:" + TOKEN + "\r\n\r\n")));
    }

    @Test
    public void routesByExactMethodAndPathIgnoringTheQuery() throws IOException {
        assertEquals(Json.fail("未找到路由: get /health"), body(exchange("get /health HTTP/1.1\r\n" + AUTH + "\r\n")));
        assertEquals(HEALTH, body(exchange("GET /health?x=1 HTTP/1.1\r\n" + AUTH + "\r\n")));
        assertEquals(Json.fail("未找到路由: GET /"), body(exchange("GET\r\n" + AUTH + "\r\n")));
    }

    @Test
    public void decodesTheQuery() throws IOException {
        String answer = body(exchange("GET /api/apps/details?x&&pkg=nope&pkg=com%2Eexample%2enotes HTTP/1.1\r\n"
                + AUTH + "\r\n"));
        assertTrue(answer, answer.startsWith("{\"ok\":true,\"package\":\"com.example.notes\","));
        assertEquals(Json.fail("缺少参数 pkg"), body(exchange("GET /api/apps/details?pkg= HTTP/1.1\r\n" + AUTH + "\r\n")));
    }

    @Test
    public void queryDecoding() {
        Map<String, String> q = HttpServer.parseQuery("a=1+2&b=%E4%BD%A0&c&d=%zz&=e&a=3");
        assertEquals("3", q.get("a"));
        assertEquals("你", q.get("b"));
        assertEquals("", q.get("c"));
        assertEquals("%zz", q.get("d"));
        assertEquals("e", q.get(""));
        assertEquals("x y", HttpServer.urlDecode("x+y"));
    }

    @Test
    public void readsTheBodyByContentLength() throws IOException {
        String json = "{\"pkg\":\"a.b\",\"perm\":\"P\",\"grant\":\"no\"}";
        assertEquals(Json.ok("\"output\":\"revoke a.b P\""), body(exchange("POST /api/apps/permissions HTTP/1.1\r\n"
                + AUTH + "content-length: " + json.length() + "\r\n\r\n" + json)));
        assertEquals(Json.fail("缺少参数 pkg/perm"), body(exchange("POST /api/apps/permissions HTTP/1.1\r\n"
                + AUTH + "Content-Length: zz\r\n\r\n" + json)));
        assertEquals(Json.fail("缺少参数 pkg/perm"), body(exchange("POST /api/apps/permissions HTTP/1.1\r\n"
                + AUTH + "\r\n")));
        // A body that ends early is used as far as it came.
        assertEquals(Json.ok("\"output\":\"grant a.b P\""), body(exchange("POST /api/apps/permissions HTTP/1.1\r\n"
                + AUTH + "Content-Length: 900\r\n\r\n{\"pkg\":\"a.b\",\"perm\":\"P\"}")));
    }

    @Test
    public void refusesBodiesOverOneMebibyte() throws IOException {
        assertEquals(Json.fail("请求体超过 1 MiB"), body(exchange("POST /api/input/text HTTP/1.1\r\n" + AUTH
                + "Content-Length: 1048577\r\n\r\n")));
        assertEquals(Json.fail("请求体超过 1 MiB"), body(exchange("POST /api/input/text HTTP/1.1\r\n" + AUTH
                + "Content-Length: 99999999999999\r\n\r\n")));
    }

    @Test
    public void aHeadPastTheLimitIsCutAndStillAnswered() throws IOException {
        byte[] head = new byte[70000];
        Arrays.fill(head, (byte) 'a');
        byte[] start = ("GET /health HTTP/1.1\r\n" + AUTH + "X-Pad: ").getBytes(StandardCharsets.US_ASCII);
        System.arraycopy(start, 0, head, 0, start.length);
        assertEquals(65537, HttpServer.readHead(new ByteArrayInputStream(head)).length);
        assertEquals(HEALTH, body(exchange(head)));
    }

    @Test
    public void theHeadEndsAtTheFirstBlankLine() throws IOException {
        byte[] head = HttpServer.readHead(new ByteArrayInputStream(
                "A\r\r\nB\n\r\nC\r\n\r\nBODY".getBytes(StandardCharsets.US_ASCII)));
        assertEquals("A\r\r\nB\n\r\nC\r\n\r\n", new String(head, StandardCharsets.US_ASCII));
    }

    @Test
    public void silentOrBlankConnectionsGetNoAnswer() throws IOException {
        assertEquals("", exchange(""));
        assertEquals("", exchange("\r\n\r\n"));
    }

    private Socket connect() throws IOException {
        Socket socket = new Socket(InetAddress.getByName("127.0.0.1"), server.port());
        socket.setSoTimeout(15000);
        return socket;
    }

    private static void closeAll(List<Socket> sockets) {
        for (Socket socket : sockets) {
            try {
                socket.close();
            } catch (IOException ignored) {
                // Closed already.
            }
        }
    }

    @Test
    public void aRequestWithTheTokenIsAnsweredWhileThreeHundredIdleConnectionsAreOpen() throws Exception {
        server.close();
        start(64);
        List<Socket> idle = new ArrayList<>();
        try {
            for (int i = 0; i < 300; i++) {
                idle.add(connect());
            }
            assertEquals(HEALTH, body(exchange("GET /health HTTP/1.1\r\n" + AUTH + "\r\n")));
            // Past the cap the oldest waiting connections were closed, without an answer.
            assertEquals(-1, idle.get(0).getInputStream().read());
        } finally {
            closeAll(idle);
        }
    }

    @Test
    public void slowSendersAreCutAtTheDeadlineAndTheRequestWithTheTokenIsStillAnswered() throws Exception {
        List<Socket> slow = new ArrayList<>();
        Thread trickle = null;
        try {
            for (int i = 0; i < 4; i++) {
                Socket socket = connect();
                socket.getOutputStream().write('G');
                slow.add(socket);
            }
            // One byte every two seconds, never a whole head.
            trickle = new Thread(() -> {
                try {
                    for (int round = 0; round < 10; round++) {
                        Thread.sleep(2000);
                        for (Socket socket : slow) {
                            socket.getOutputStream().write('E');
                        }
                    }
                } catch (Exception ignored) {
                    // The server cut them off.
                }
            });
            trickle.setDaemon(true);
            trickle.start();
            Thread.sleep(200);  // the slow ones hold every worker now
            assertEquals(HEALTH, body(exchange("GET /health HTTP/1.1\r\n" + AUTH + "\r\n")));
            // Each slow one has been ended by now: an answer, an end or a reset, never a wait.
            for (Socket socket : slow) {
                try {
                    readAll(socket.getInputStream());
                } catch (SocketTimeoutException e) {
                    throw new AssertionError("a slow connection outlived its deadline", e);
                } catch (SocketException ended) {
                    // Reset after the answer, because the trickle wrote on.
                }
            }
        } finally {
            closeAll(slow);
            if (trickle != null) {
                trickle.interrupt();
            }
        }
    }

    /**
     * 50 connections a second, each sending one byte and then holding on:
     * none of them may keep a request with the token from its answer.
     */
    @Test
    public void aRequestWithTheTokenIsAnsweredWithinTwoSecondsWhileOneByteConnectionsFloodIn() throws Exception {
        final List<Socket> flood = Collections.synchronizedList(new ArrayList<Socket>());
        final AtomicBoolean stop = new AtomicBoolean();
        Thread flooding = new Thread(() -> {
            long next = System.nanoTime();
            while (!stop.get() && flood.size() < 400) {
                try {
                    Socket socket = connect();
                    flood.add(socket);
                    socket.getOutputStream().write('G');
                } catch (IOException ignored) {
                    // Refused or cut: the flood goes on.
                }
                next += 20_000_000;
                long waitMs = (next - System.nanoTime()) / 1_000_000;
                if (waitMs > 0) {
                    try {
                        Thread.sleep(waitMs);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }, "flood");
        flooding.setDaemon(true);
        flooding.start();
        try {
            // The flood holds far more connections than there are workers.
            long until = System.nanoTime() + 20_000_000_000L;
            while (flood.size() < 100 && System.nanoTime() < until) {
                Thread.sleep(10);
            }
            assertTrue("the flood never got going", flood.size() >= 100);
            long slowestMs = 0;
            for (int i = 0; i < 5; i++) {
                long started = System.nanoTime();
                String answer = body(exchange(
                        ("GET /health HTTP/1.1\r\n" + AUTH + "\r\n").getBytes(StandardCharsets.UTF_8), 2000));
                slowestMs = Math.max(slowestMs, (System.nanoTime() - started) / 1_000_000);
                assertEquals(HEALTH, answer);
            }
            System.out.println("slowest answer during the flood of " + flood.size() + " connections: "
                    + slowestMs + " ms");
        } finally {
            stop.set(true);
            flooding.interrupt();
            flooding.join();
            closeAll(new ArrayList<>(flood));
        }
    }
}
