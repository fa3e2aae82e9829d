package com.morvelquandis.tarvintel.agent;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;

/**
 * One request's bytes, collected as they arrive: the head up to and
 * including CR LF CR LF (or the end of the stream, or one byte past
 * HttpServer.MAX_HEADER_BYTES), then as many body bytes as the head
 * announced.
 */
final class RequestReader {
    private final ByteArrayOutputStream head = new ByteArrayOutputStream();
    private int state; // 0 start, 1 CR, 2 CR LF, 3 CR LF CR
    private boolean headDone;
    private byte[] body;
    private int bodyFilled;

    /** Takes head bytes; true once the head is complete. Bytes after it stay in the buffer. */
    boolean takeHead(ByteBuffer bytes) {
        while (!headDone && bytes.hasRemaining()) {
            int b = bytes.get() & 0xff;
            head.write(b);
            if (b == '\r') {
                state = state == 2 ? 3 : 1;
            } else if (b == '\n' && state == 3) {
                headDone = true;
            } else {
                state = b == '\n' && state == 1 ? 2 : 0;
            }
            if (head.size() > HttpServer.MAX_HEADER_BYTES) {
                headDone = true;
            }
        }
        return headDone;
    }

    boolean started() {
        return head.size() > 0;
    }

    byte[] head() {
        return head.toByteArray();
    }

    /** Nothing but line breaks (or nothing at all). */
    boolean headIsBlank() {
        for (byte b : head.toByteArray()) {
            if (b != '\r' && b != '\n') {
                return false;
            }
        }
        return true;
    }

    void expectBody(int length) {
        body = new byte[length];
    }

    /** Takes body bytes; true once the announced length has arrived. */
    boolean takeBody(ByteBuffer bytes) {
        int n = Math.min(bytes.remaining(), body.length - bodyFilled);
        bytes.get(body, bodyFilled, n);
        bodyFilled += n;
        return bodyFilled == body.length;
    }

    /** What arrived of the body, none when the head announced none. */
    String body() {
        return body == null ? null : new String(body, 0, bodyFilled, StandardCharsets.UTF_8);
    }
}
