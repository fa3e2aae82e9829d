package com.morvelquandis.tarvintel.agent;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import java.util.Map;
import org.junit.Test;

public class JsonTest {
    @Test
    public void escapesControlCharactersAndKeepsNonAscii() {
        assertEquals("\"a\\u0001b\"", Json.str("a\u0001b"));
        assertEquals("\"café\"", Json.str("café"));
        assertEquals("\"\\b\\t\\n\\f\\r\\\"\\\\\"", Json.str("\b\t\n\f\r\"\\"));
        assertEquals("\"\\u001f\"", Json.str("\u001f"));
        assertEquals("\"\"", Json.str(null));
    }

    @Test
    public void writesEnvelopes() {
        assertEquals("{\"ok\":true}", Json.ok(""));
        assertEquals("{\"ok\":true,\"output\":\"x\"}", Json.ok("\"output\":\"x\""));
        assertEquals("{\"ok\":false,\"error\":\"缺少参数 pkg\"}", Json.fail("缺少参数 pkg"));
    }

    @Test
    public void readsFlatObjects() {
        Map<String, Object> m = Json.parseObject(
                " {\"pkg\" : \"a.b\", \"n\":1, \"t\":true,\"f\":false,\"z\":null, \"raw\":abc, \"nested\":{\"x\":1}, \"after\":2}");
        assertEquals("a.b", Json.getString(m, "pkg", ""));
        assertEquals("1.0", Json.getString(m, "n", ""));
        assertEquals(Boolean.TRUE, m.get("t"));
        assertEquals(Boolean.FALSE, m.get("f"));
        assertEquals("dflt", Json.getString(m, "z", "dflt"));
        assertEquals("{\"x\":1", Json.getString(m, "nested", ""));
        assertEquals("abc", Json.getString(m, "raw", ""));
        // The nested object's own "}" ends the reading.
        assertFalse(m.containsKey("after"));
        assertTrue(Json.parseObject("[1,2]").isEmpty());
        assertTrue(Json.parseObject("").isEmpty());
        assertTrue(Json.parseObject(null).isEmpty());
    }

    @Test
    public void readsFlagsAsTheRoutesExpect() {
        Object[][] cases = {
            {"{\"grant\":true}", true}, {"{\"grant\":false}", false},
            {"{\"grant\":\"TRUE\"}", true}, {"{\"grant\":\"no\"}", false},
            {"{\"grant\":1}", true}, {"{}", true},
        };
        for (Object[] c : cases) {
            assertEquals((String) c[0], c[1], Json.getBool(Json.parseObject((String) c[0]), "grant", true));
        }
    }

    @Test
    public void readsStringEscapes() {
        assertEquals("a\"/\\\b\f\n\r\tZ", Json.parseString("\"a\\\"\\/\\\\\\b\\f\\n\\r\\t\\u005a\""));
        assertEquals("xy", Json.parseString("\"x\\uZZZZy\""));
        assertEquals("12", Json.parseString("\"\\u12"));
        assertEquals("q", Json.parseString("\"\\q\""));
        assertEquals("open", Json.parseString("\"open"));
        assertFalse(Json.parseObject("{\"k\":\"v\\u00e9\"}").isEmpty());
        assertEquals("vé", Json.getString(Json.parseObject("{\"k\":\"v\\u00e9\"}"), "k", ""));
    }
}
