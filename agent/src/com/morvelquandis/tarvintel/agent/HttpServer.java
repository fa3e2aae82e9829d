package com.morvelquandis.tarvintel.agent;

import java.io.BufferedInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.UnsupportedEncodingException;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.URLDecoder;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * A minimal HTTP/1.1 server: one request per connection, every answer 200
 * with a JSON body. Requests must carry the session token in TOKEN_HEADER.
 * Accepted connections wait in a WaitingRoom until they send; then one of
 * the workers serves them, within REQUEST_DEADLINE_MS of their first byte.
 */
final class HttpServer {
    static final int MAX_HEADER_BYTES = 65536;
    static final long REQUEST_DEADLINE_MS = 10000;
    /** Larger request bodies are refused rather than buffered. */
    static final long MAX_BODY_BYTES = 1 << 20;
    static final String TOKEN_HEADER = "X-Tarvintel-Token";
    private static final int WORKERS = 4;
    private static final long ACCEPT_RETRY_MS = 50;

    private final ServerSocket server;
    private final int port;
    private final ThreadPoolExecutor pool;
    private final WaitingRoom room;
    private final Router router;
    private final byte[] token;

    /** Binds at once; a port that is taken or out of range fails here. */
    HttpServer(InetAddress address, int port, Router router, String token) throws IOException {
        this.server = new ServerSocket(port, 0, address);
        this.port = server.getLocalPort();
        this.pool = new ThreadPoolExecutor(WORKERS, WORKERS, 0, TimeUnit.MILLISECONDS, new LinkedBlockingQueue<>());
        this.room = new WaitingRoom(this::dispatch);
        this.router = router;
        this.token = token.getBytes(StandardCharsets.UTF_8);
    }

    int port() {
        return port;
    }

    /** Accepts until the socket is closed. */
    void serve() {
        Thread watching = new Thread(room::watch, "waiting-room");
        watching.setDaemon(true);
        watching.start();
        while (!server.isClosed()) {
            final Socket socket;
            try {
                socket = server.accept();
            } catch (IOException e) {
                if (server.isClosed()) {
                    return;
                }
                pause();
                continue;
            }
            room.enter(socket);
        }
    }

    /** A connection that is sending, for the workers; the queue for them is capped as well. */
    private void dispatch(Socket socket, long firstByteNanos) {
        BlockingQueue<Runnable> queue = pool.getQueue();
        while (queue.size() >= WaitingRoom.CAPACITY) {
            Runnable oldest = queue.poll();
            if (oldest instanceof Serving) {
                WaitingRoom.closeQuietly(((Serving) oldest).socket);
            }
        }
        try {
            pool.execute(new Serving(socket, firstByteNanos));
        } catch (RejectedExecutionException e) {
            WaitingRoom.closeQuietly(socket);
        }
    }

    private final class Serving implements Runnable {
        final Socket socket;
        final long firstByteNanos;

        Serving(Socket socket, long firstByteNanos) {
            this.socket = socket;
            this.firstByteNanos = firstByteNanos;
        }

        @Override
        public void run() {
            handle(socket, firstByteNanos + REQUEST_DEADLINE_MS * 1_000_000);
        }
    }

    void close() {
        try {
            server.close();
        } catch (IOException ignored) {
            // Nothing left to release.
        }
        room.close();
        pool.shutdownNow();
    }

    private static void pause() {
        try {
            Thread.sleep(ACCEPT_RETRY_MS);
        } catch (InterruptedException ignored) {
            // Accept again at once.
        }
    }

    void handle(Socket socket, long deadlineNanos) {
        try (Socket s = socket) {
            String answer;
            try {
                InputStream in = new BufferedInputStream(new DeadlineInputStream(s, s.getInputStream(), deadlineNanos));
                byte[] head = readHead(in);
                if (isBlank(head)) {
                    return;
                }
                answer = respond(Request.parse(head), in);
            } catch (Throwable t) {
                answer = Json.fail(t.toString());
            }
            writeResponse(s.getOutputStream(), answer);
        } catch (Throwable ignored) {
            // The peer is gone; there is no one left to tell.
        }
    }

    private String respond(Request request, InputStream in) throws IOException {
        if (!authorized(request.token)) {
            return Json.fail("未授权");
        }
        if (request.contentLength > MAX_BODY_BYTES) {
            return Json.fail("请求体超过 1 MiB");
        }
        String body = request.contentLength > 0 ? readBody(in, (int) request.contentLength) : null;
        String path = request.target;
        Map<String, String> query = new HashMap<>();
        int mark = path.indexOf('?');
        if (mark >= 0) {
            query = parseQuery(path.substring(mark + 1));
            path = path.substring(0, mark);
        }
        return router.handle(request.method, path, query, body);
    }

    private boolean authorized(String given) {
        if (token.length == 0 || given == null) {
            return false;
        }
        return MessageDigest.isEqual(token, given.getBytes(StandardCharsets.UTF_8));
    }

    /** Reads up to and including CR LF CR LF, the end of the stream, or one byte past the limit. */
    static byte[] readHead(InputStream in) throws IOException {
        ByteArrayOutputStream head = new ByteArrayOutputStream();
        int state = 0; // 0 start, 1 CR, 2 CR LF, 3 CR LF CR
        int b;
        while ((b = in.read()) >= 0) {
            head.write(b);
            if (b == '\r') {
                state = state == 2 ? 3 : 1;
            } else if (b == '\n' && state == 3) {
                break;
            } else {
                state = b == '\n' && state == 1 ? 2 : 0;
            }
            if (head.size() > MAX_HEADER_BYTES) {
                break;
            }
        }
        return head.toByteArray();
    }

    private static boolean isBlank(byte[] head) {
        for (byte b : head) {
            if (b != '\r' && b != '\n') {
                return false;
            }
        }
        return true;
    }

    private static String readBody(InputStream in, int length) throws IOException {
        byte[] body = new byte[length];
        int filled = 0;
        while (filled < length) {
            int n = in.read(body, filled, length - filled);
            if (n < 0) {
                break;
            }
            filled += n;
        }
        return new String(body, 0, filled, StandardCharsets.UTF_8);
    }

    static Map<String, String> parseQuery(String query) {
        Map<String, String> result = new HashMap<>();
        for (String piece : query.split("&")) {
            if (piece.isEmpty()) {
                continue;
            }
            int eq = piece.indexOf('=');
            String key = eq < 0 ? piece : piece.substring(0, eq);
            String value = eq < 0 ? "" : piece.substring(eq + 1);
            result.put(urlDecode(key), urlDecode(value));
        }
        return result;
    }

    static String urlDecode(String text) {
        try {
            return URLDecoder.decode(text, "UTF-8");
        } catch (IllegalArgumentException | UnsupportedEncodingException e) {
            return text;
        }
    }

    static void writeResponse(OutputStream out, String body) throws IOException {
        byte[] bytes = (body != null ? body : Json.fail("empty")).getBytes(StandardCharsets.UTF_8);
        String head = "HTTP/1.1 200 OK\r\n"
                + "Content-Type: application/json; charset=utf-8\r\n"
                + "Content-Length: " + bytes.length + "\r\n"
                + "Connection: close\r\n\r\n";
        out.write(head.getBytes(StandardCharsets.UTF_8));
        out.write(bytes);
        out.flush();
    }

    /** The parts of a request head the agent uses. */
    static final class Request {
        final String method;
        final String target;
        final long contentLength;
        final String token;

        private Request(String method, String target, long contentLength, String token) {
            this.method = method;
            this.target = target;
            this.contentLength = contentLength;
            this.token = token;
        }

        static Request parse(byte[] head) {
            String[] lines = new String(head, StandardCharsets.UTF_8).split("\r\n");
            String[] first = lines.length > 0 ? lines[0].split(" ") : new String[0];
            String method = first.length > 0 ? first[0] : "";
            String target = first.length > 1 ? first[1] : "/";
            long length = 0;
            String token = null;
            for (String line : Arrays.asList(lines).subList(Math.min(1, lines.length), lines.length)) {
                int colon = line.indexOf(':');
                if (colon < 1) {
                    continue;
                }
                String name = line.substring(0, colon).trim();
                String value = line.substring(colon + 1).trim();
                if (name.equalsIgnoreCase("Content-Length")) {
                    length = parseLength(value);
                } else if (name.equalsIgnoreCase(TOKEN_HEADER)) {
                    token = value;
                }
            }
            return new Request(method, target, length, token);
        }

        private static long parseLength(String value) {
            try {
                return Long.parseLong(value);
            } catch (NumberFormatException e) {
                return 0;
            }
        }
    }
}
