package com.morvelquandis.tarvintel.agent;

import java.io.IOException;
import java.io.InputStream;
import java.io.UnsupportedEncodingException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.SocketTimeoutException;
import java.net.URLDecoder;
import java.nio.ByteBuffer;
import java.nio.channels.ClosedSelectorException;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.RejectedExecutionException;

/**
 * A minimal HTTP/1.1 server: one request per connection, every answer 200
 * with a JSON body. Requests must carry the session token in TOKEN_HEADER.
 *
 * One thread accepts, reads and writes every connection without blocking
 * (a selector), so a peer that sends slowly, or only one byte, or nothing,
 * holds no worker: the workers get only complete requests that carry the
 * token. A request must arrive whole within REQUEST_DEADLINE_MS of its first
 * byte (else it is answered with the time-out), a silent connection is
 * closed after IDLE_LIMIT_MS, an answer must be taken within
 * WRITE_DEADLINE_MS, and at most the capacity's connections are read at
 * once (beyond it the oldest of them is closed: a request that arrives
 * whole leaves that group at once).
 */
final class HttpServer {
    static final int MAX_HEADER_BYTES = 65536;
    static final long REQUEST_DEADLINE_MS = 10000;
    static final long IDLE_LIMIT_MS = 10000;
    static final long WRITE_DEADLINE_MS = 60000;
    /** Connections read at once; a flood of 50 a second held for their whole deadline fits. */
    static final int CAPACITY = 1024;
    /** Larger request bodies are refused rather than buffered. */
    static final long MAX_BODY_BYTES = 1 << 20;
    static final String TOKEN_HEADER = "X-Tarvintel-Token";
    private static final int WORKERS = 4;
    private static final long ACCEPT_RETRY_MS = 50;
    private static final long LOOK_EVERY_MS = 100;

    private final ServerSocketChannel server;
    private final Selector selector;
    private final int port;
    private final int capacity;
    private final ExecutorService pool = Executors.newFixedThreadPool(WORKERS);
    private final Router router;
    private final byte[] token;
    private final ByteBuffer readBuffer = ByteBuffer.allocate(8192);
    /** Answers of the workers, for the serving thread to write. */
    private final ConcurrentLinkedQueue<Connection> answered = new ConcurrentLinkedQueue<>();
    /** Connections whose request is still arriving, oldest first. */
    private final LinkedHashSet<Connection> reading = new LinkedHashSet<>();
    private final Set<Connection> writing = new HashSet<>();
    private volatile boolean closed;

    /** Binds at once; a port that is taken or out of range fails here. */
    HttpServer(InetAddress address, int port, Router router, String token) throws IOException {
        this(address, port, router, token, CAPACITY);
    }

    HttpServer(InetAddress address, int port, Router router, String token, int capacity) throws IOException {
        if (port < 0 || port > 0xFFFF) {
            throw new IllegalArgumentException("Port value out of range: " + port);
        }
        this.server = ServerSocketChannel.open();
        try {
            server.bind(new InetSocketAddress(address, port));
            server.configureBlocking(false);
            this.selector = Selector.open();
            server.register(selector, SelectionKey.OP_ACCEPT);
        } catch (IOException | RuntimeException e) {
            server.close();
            throw e;
        }
        this.port = server.socket().getLocalPort();
        this.capacity = capacity;
        this.router = router;
        this.token = token.getBytes(StandardCharsets.UTF_8);
    }

    int port() {
        return port;
    }

    /** One connection from its accept to its close; touched by the serving thread only, but for `answer`. */
    private final class Connection {
        final SocketChannel channel;
        final SelectionKey key;
        final RequestReader request = new RequestReader();
        long deadlineNanos;
        Request head;
        volatile String answer;
        ByteBuffer out;

        Connection(SocketChannel channel, SelectionKey key, long now) {
            this.channel = channel;
            this.key = key;
            this.deadlineNanos = now + IDLE_LIMIT_MS * 1_000_000;
        }
    }

    /** Serves until close(). */
    void serve() {
        try {
            loop();
        } finally {
            for (SelectionKey key : selector.keys()) {
                closeQuietly(key.channel());
            }
            try {
                selector.close();
            } catch (IOException ignored) {
                // Nothing left to release.
            }
        }
    }

    private void loop() {
        while (!closed) {
            try {
                selector.select(LOOK_EVERY_MS);
            } catch (IOException | ClosedSelectorException e) {
                if (closed) {
                    return;
                }
                pause();
                continue;
            }
            if (closed) {
                return;
            }
            Iterator<SelectionKey> ready = selector.selectedKeys().iterator();
            while (ready.hasNext()) {
                SelectionKey key = ready.next();
                ready.remove();
                if (!key.isValid()) {
                    continue;
                }
                if (key.isAcceptable()) {
                    acceptAll();
                } else if (key.isReadable()) {
                    read((Connection) key.attachment());
                } else if (key.isWritable()) {
                    write((Connection) key.attachment());
                }
            }
            Connection done;
            while ((done = answered.poll()) != null) {
                startWriting(done, done.answer);
            }
            expire(System.nanoTime());
        }
    }

    private void acceptAll() {
        while (true) {
            SocketChannel channel;
            try {
                channel = server.accept();
            } catch (IOException e) {
                pause(); // out of descriptors, say: accept again a little later
                return;
            }
            if (channel == null) {
                return;
            }
            try {
                channel.configureBlocking(false);
                SelectionKey key = channel.register(selector, SelectionKey.OP_READ);
                Connection c = new Connection(channel, key, System.nanoTime());
                key.attach(c);
                reading.add(c);
            } catch (IOException e) {
                closeQuietly(channel);
                continue;
            }
            if (reading.size() > capacity) {
                Connection oldest = reading.iterator().next();
                reading.remove(oldest);
                closeQuietly(oldest.channel);
            }
        }
    }

    private void read(Connection c) {
        readBuffer.clear();
        int n;
        try {
            n = c.channel.read(readBuffer);
        } catch (IOException e) {
            n = -1;
        }
        readBuffer.flip();
        if (n > 0 && !c.request.started()) {
            c.deadlineNanos = System.nanoTime() + REQUEST_DEADLINE_MS * 1_000_000;
        }
        try {
            if (c.head == null) {
                if (c.request.takeHead(readBuffer) || n < 0) {
                    headArrived(c);
                }
            }
            if (c.head != null && reading.contains(c) && (c.request.takeBody(readBuffer) || n < 0)) {
                dispatch(c); // a body that ends early is used as far as it came
            }
        } catch (Throwable t) {
            startWriting(c, Json.fail(t.toString()));
        }
    }

    /** The head is complete: close a blank one, answer a refused one, or wait for the body. */
    private void headArrived(Connection c) {
        if (c.request.headIsBlank()) {
            reading.remove(c);
            closeQuietly(c.channel);
            return;
        }
        c.head = Request.parse(c.request.head());
        if (!authorized(c.head.token)) {
            startWriting(c, Json.fail("未授权"));
        } else if (c.head.contentLength > MAX_BODY_BYTES) {
            startWriting(c, Json.fail("请求体超过 1 MiB"));
        } else {
            c.request.expectBody((int) Math.max(0, c.head.contentLength));
        }
    }

    /** A complete request with the token goes to a worker; the connection waits unwatched. */
    private void dispatch(Connection c) {
        reading.remove(c);
        c.key.interestOps(0);
        final Request head = c.head;
        final String body = head.contentLength > 0 ? c.request.body() : null;
        try {
            pool.execute(() -> {
                String answer;
                try {
                    answer = route(head, body);
                } catch (Throwable t) {
                    answer = Json.fail(t.toString());
                }
                c.answer = answer;
                answered.add(c);
                selector.wakeup();
            });
        } catch (RejectedExecutionException e) {
            closeQuietly(c.channel); // closing down
        }
    }

    private String route(Request request, String body) {
        String path = request.target;
        Map<String, String> query = new HashMap<>();
        int mark = path.indexOf('?');
        if (mark >= 0) {
            query = parseQuery(path.substring(mark + 1));
            path = path.substring(0, mark);
        }
        return router.handle(request.method, path, query, body);
    }

    private void startWriting(Connection c, String answer) {
        reading.remove(c);
        if (!c.key.isValid()) {
            closeQuietly(c.channel); // the peer left, or the server closes
            return;
        }
        c.out = ByteBuffer.wrap(responseBytes(answer));
        c.deadlineNanos = System.nanoTime() + WRITE_DEADLINE_MS * 1_000_000;
        writing.add(c);
        write(c);
    }

    private void write(Connection c) {
        try {
            c.channel.write(c.out);
            if (c.out.hasRemaining()) {
                c.key.interestOps(SelectionKey.OP_WRITE);
                return;
            }
        } catch (IOException ignored) {
            // The peer is gone; there is no one left to tell.
        }
        writing.remove(c);
        closeQuietly(c.channel);
    }

    /** Closes silent connections, answers requests past their deadline, drops answers nobody takes. */
    private void expire(long now) {
        List<Connection> late = new ArrayList<>();
        for (Connection c : reading) {
            if (now - c.deadlineNanos >= 0) {
                late.add(c);
            }
        }
        for (Connection c : late) {
            if (c.request.started()) {
                startWriting(c, Json.fail(new SocketTimeoutException("请求超时").toString()));
            } else {
                reading.remove(c);
                closeQuietly(c.channel);
            }
        }
        for (Iterator<Connection> it = writing.iterator(); it.hasNext(); ) {
            Connection c = it.next();
            if (now - c.deadlineNanos >= 0) {
                it.remove();
                closeQuietly(c.channel);
            }
        }
    }

    /** Stops serving; the serving thread closes every connection as it leaves. */
    void close() {
        closed = true;
        pool.shutdownNow();
        closeQuietly(server);
        selector.wakeup();
    }

    private static void closeQuietly(java.nio.channels.Channel channel) {
        try {
            channel.close();
        } catch (IOException ignored) {
            // Already gone.
        }
    }

    private static void pause() {
        try {
            Thread.sleep(ACCEPT_RETRY_MS);
        } catch (InterruptedException ignored) {
            // Go on at once.
        }
    }

    private boolean authorized(String given) {
        if (token.length == 0 || given == null) {
            return false;
        }
        return MessageDigest.isEqual(token, given.getBytes(StandardCharsets.UTF_8));
    }

    /** Reads a head from a stream by the rules of RequestReader: up to CR LF CR LF, the end, or past the limit. */
    static byte[] readHead(InputStream in) throws IOException {
        RequestReader reader = new RequestReader();
        ByteBuffer one = ByteBuffer.allocate(1);
        int b;
        while ((b = in.read()) >= 0) {
            one.clear();
            one.put((byte) b);
            one.flip();
            if (reader.takeHead(one)) {
                break;
            }
        }
        return reader.head();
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

    static byte[] responseBytes(String body) {
        byte[] bytes = (body != null ? body : Json.fail("empty")).getBytes(StandardCharsets.UTF_8);
        byte[] head = ("HTTP/1.1 200 OK\r\n"
                + "Content-Type: application/json; charset=utf-8\r\n"
                + "Content-Length: " + bytes.length + "\r\n"
                + "Connection: close\r\n\r\n").getBytes(StandardCharsets.UTF_8);
        byte[] all = Arrays.copyOf(head, head.length + bytes.length);
        System.arraycopy(bytes, 0, all, head.length, bytes.length);
        return all;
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
