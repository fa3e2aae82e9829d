package com.morvelquandis.tarvintel.agent;

import java.util.LinkedHashMap;
import java.util.Map;

/** Compact JSON writing by hand, and a reader for flat JSON objects. */
final class Json {
    private Json() {}

    /** A JSON string literal; null is written as the empty string. */
    static String str(String text) {
        return "\"" + esc(text) + "\"";
    }

    static String esc(String text) {
        if (text == null) {
            return "";
        }
        StringBuilder out = new StringBuilder(text.length() + 8);
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '\b': out.append("\\b"); break;
                case '\t': out.append("\\t"); break;
                case '\n': out.append("\\n"); break;
                case '\f': out.append("\\f"); break;
                case '\r': out.append("\\r"); break;
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                default:
                    if (c < 0x20) {
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.toString();
    }

    /** A success body: ok true followed by the given members (already written, comma-separated). */
    static String ok(String members) {
        return members.isEmpty() ? "{\"ok\":true}" : "{\"ok\":true," + members + "}";
    }

    static String fail(String message) {
        return "{\"ok\":false,\"error\":" + str(message) + "}";
    }

    /** The members of a flat object; nested objects and arrays are kept as raw text. */
    static Map<String, Object> parseObject(String text) {
        Map<String, Object> map = new LinkedHashMap<>();
        if (text == null) {
            return map;
        }
        Reader r = new Reader(text);
        r.skipSpace();
        if (!r.consume('{')) {
            return map;
        }
        while (!r.atEnd()) {
            r.skipSpace();
            if (r.atEnd() || r.consume('}')) {
                break;
            }
            if (r.consume(',')) {
                continue;
            }
            String key = r.peek() == '"' ? r.string() : null;
            r.skipSpace();
            r.consume(':');
            r.skipSpace();
            Object value = r.value();
            if (key != null) {
                map.put(key, value);
            }
        }
        return map;
    }

    /** Reads a JSON string starting at its opening quote; an unterminated string ends with the text. */
    static String parseString(String text) {
        return new Reader(text).string();
    }

    static String getString(Map<String, Object> map, String key, String fallback) {
        if (map == null || map.get(key) == null) {
            return fallback;
        }
        return String.valueOf(map.get(key));
    }

    static boolean getBool(Map<String, Object> map, String key, boolean fallback) {
        Object value = map == null ? null : map.get(key);
        if (value instanceof Boolean) {
            return (Boolean) value;
        }
        if (value instanceof String) {
            return ((String) value).equalsIgnoreCase("true");
        }
        return fallback;
    }

    private static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    private static final class Reader {
        private final String text;
        private int pos;

        Reader(String text) {
            this.text = text;
        }

        boolean atEnd() {
            return pos >= text.length();
        }

        char peek() {
            return atEnd() ? '\0' : text.charAt(pos);
        }

        boolean consume(char c) {
            if (peek() == c && !atEnd()) {
                pos++;
                return true;
            }
            return false;
        }

        void skipSpace() {
            while (!atEnd() && " \t\n\r".indexOf(text.charAt(pos)) >= 0) {
                pos++;
            }
        }

        Object value() {
            if (peek() == '"') {
                return string();
            }
            if (text.startsWith("true", pos)) {
                pos += 4;
                return Boolean.TRUE;
            }
            if (text.startsWith("false", pos)) {
                pos += 5;
                return Boolean.FALSE;
            }
            if (text.startsWith("null", pos)) {
                pos += 4;
                return null;
            }
            int start = pos;
            while (!atEnd() && ",} \n\r\t".indexOf(text.charAt(pos)) < 0) {
                pos++;
            }
            String raw = text.substring(start, pos);
            try {
                return Double.parseDouble(raw);
            } catch (NumberFormatException e) {
                return raw;
            }
        }

        String string() {
            consume('"');
            StringBuilder out = new StringBuilder();
            while (!atEnd()) {
                char c = text.charAt(pos++);
                if (c == '"') {
                    break;
                }
                if (c != '\\' || atEnd()) {
                    out.append(c);
                    continue;
                }
                char e = text.charAt(pos++);
                switch (e) {
                    case 'b': out.append('\b'); break;
                    case 'f': out.append('\f'); break;
                    case 'n': out.append('\n'); break;
                    case 'r': out.append('\r'); break;
                    case 't': out.append('\t'); break;
                    case 'u': unicodeEscape(out); break;
                    default: out.append(e);
                }
            }
            return out.toString();
        }

        private void unicodeEscape(StringBuilder out) {
            if (pos + 4 > text.length()) {
                return;
            }
            int code = 0;
            for (int i = 0; i < 4; i++) {
                int digit = hexDigit(text.charAt(pos + i));
                if (digit < 0) {
                    code = -1;
                    break;
                }
                code = code * 16 + digit;
            }
            pos += 4;
            if (code >= 0) {
                out.append((char) code);
            }
        }
    }
}
