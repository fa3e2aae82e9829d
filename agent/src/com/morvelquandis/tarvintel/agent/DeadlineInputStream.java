package com.morvelquandis.tarvintel.agent;

import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.Socket;
import java.net.SocketTimeoutException;

/**
 * A socket's input under one deadline for the whole request: each read may
 * wait only for what is left of it, so a peer sending a byte now and then
 * cannot stretch the request past the deadline.
 */
final class DeadlineInputStream extends FilterInputStream {
    private final Socket socket;
    private final long deadlineNanos;

    DeadlineInputStream(Socket socket, InputStream in, long deadlineNanos) {
        super(in);
        this.socket = socket;
        this.deadlineNanos = deadlineNanos;
    }

    private void limitToWhatIsLeft() throws IOException {
        long leftMs = (deadlineNanos - System.nanoTime()) / 1_000_000;
        if (leftMs <= 0) {
            throw new SocketTimeoutException("请求超时");
        }
        socket.setSoTimeout((int) Math.min(leftMs, Integer.MAX_VALUE));
    }

    @Override
    public int read() throws IOException {
        limitToWhatIsLeft();
        return super.read();
    }

    @Override
    public int read(byte[] buffer, int offset, int length) throws IOException {
        limitToWhatIsLeft();
        return super.read(buffer, offset, length);
    }
}
