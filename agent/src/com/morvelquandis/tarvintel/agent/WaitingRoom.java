package com.morvelquandis.tarvintel.agent;

import java.io.IOException;
import java.io.InputStream;
import java.net.Socket;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

/**
 * Connections accepted but not yet sending. They hold no worker: one thread
 * looks at them in turn and hands a connection on once its first bytes have
 * arrived, with the time they were seen. The room is capped (beyond it the
 * oldest waiting connection is closed), and a connection silent for
 * IDLE_LIMIT_MS is closed, so idle connections can neither pile up nor keep
 * a request with the token from its answer.
 */
final class WaitingRoom {
    static final int CAPACITY = 64;
    static final long IDLE_LIMIT_MS = 10000;
    private static final long LOOK_EVERY_MS = 5;

    /** Receives a connection whose first bytes arrived at firstByteNanos (System.nanoTime). */
    interface Ready {
        void accept(Socket socket, long firstByteNanos);
    }

    private static final class Waiting {
        final Socket socket;
        final InputStream in;
        final long enteredNanos;

        Waiting(Socket socket, InputStream in, long enteredNanos) {
            this.socket = socket;
            this.in = in;
            this.enteredNanos = enteredNanos;
        }
    }

    private final ArrayDeque<Waiting> waiting = new ArrayDeque<>();
    private final Ready ready;
    private volatile boolean closed;

    WaitingRoom(Ready ready) {
        this.ready = ready;
    }

    /** Takes a fresh connection; the oldest waiting one goes when the room is full. */
    void enter(Socket socket) {
        final InputStream in;
        try {
            in = socket.getInputStream();
        } catch (IOException e) {
            closeQuietly(socket);
            return;
        }
        Waiting dropped = null;
        synchronized (waiting) {
            if (waiting.size() >= CAPACITY) {
                dropped = waiting.pollFirst();
            }
            waiting.addLast(new Waiting(socket, in, System.nanoTime()));
        }
        if (dropped != null) {
            closeQuietly(dropped.socket);
        }
    }

    /** Hands on the connections that are sending, until close(). */
    void watch() {
        while (!closed) {
            List<Waiting> sending = new ArrayList<>();
            List<Waiting> expired = new ArrayList<>();
            long now = System.nanoTime();
            synchronized (waiting) {
                for (Iterator<Waiting> it = waiting.iterator(); it.hasNext(); ) {
                    Waiting w = it.next();
                    int available;
                    try {
                        available = w.in.available();
                    } catch (IOException e) {
                        available = -1;
                    }
                    if (available > 0) {
                        sending.add(w);
                        it.remove();
                    } else if (available < 0 || (now - w.enteredNanos) / 1_000_000 >= IDLE_LIMIT_MS) {
                        expired.add(w);
                        it.remove();
                    }
                }
            }
            for (Waiting w : expired) {
                closeQuietly(w.socket);
            }
            for (Waiting w : sending) {
                ready.accept(w.socket, now);
            }
            try {
                Thread.sleep(LOOK_EVERY_MS);
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    void close() {
        closed = true;
        synchronized (waiting) {
            for (Waiting w : waiting) {
                closeQuietly(w.socket);
            }
            waiting.clear();
        }
    }

    static void closeQuietly(Socket socket) {
        try {
            socket.close();
        } catch (IOException ignored) {
            // Already gone.
        }
    }
}
