package com.morvelquandis.tarvintel.agent;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import org.junit.Test;

public class AgentMainTest {
    @Test
    public void portArguments() {
        Object[][] cases = {
            {new String[] {"--port", "30000", "--port", "x"}, 30000},
            {new String[] {"--port"}, 27183},
            {new String[] {"--port", "0x10"}, 27183},
            {new String[] {"--port", " 28000 "}, 28000},
            {new String[] {"--verbose", "--port", "70000"}, 70000},
            {new String[] {}, 27183},
        };
        for (Object[] c : cases) {
            assertEquals(String.join(" ", (String[]) c[0]), c[1], AgentMain.parsePort((String[]) c[0]));
        }
    }

    private static String startUp(String[] args, FakeDevice device, String token, int expectedStatus) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        int status = AgentMain.run(args, device, "/nonexistent", 1, token,
                new PrintStream(out, true), new PrintStream(err, true));
        assertEquals(expectedStatus, status);
        return new String(out.toByteArray(), StandardCharsets.UTF_8);
    }

    @Test
    public void aPortOutOfRangeEndsStartUpWithTheFatalLine() {
        FakeDevice device = FakeDevice.sample();
        device.contextFailure = new IllegalStateException("no system");
        String out = startUp(new String[] {"--port", "70000"}, device, "t0ken", 1);
        assertTrue(out, out.startsWith("AGENT_WARN 预热系统 Context 失败: java.lang.IllegalStateException: no system\n"));
        assertTrue(out, out.contains("AGENT_FATAL java.lang.IllegalArgumentException: Port value out of range: 70000"));
    }

    @Test
    public void anAgentWithoutATokenRefusesToStart() {
        String out = startUp(new String[] {"--port", "0"}, FakeDevice.sample(), null, 1);
        assertEquals("AGENT_FATAL java.lang.IllegalStateException: 未设置环境变量 TARVINTEL_AGENT_TOKEN\n", out);
        out = startUp(new String[] {"--port", "0"}, FakeDevice.sample(), "", 1);
        assertTrue(out, out.startsWith("AGENT_FATAL "));
    }
}
