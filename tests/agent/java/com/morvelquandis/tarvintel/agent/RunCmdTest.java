package com.morvelquandis.tarvintel.agent;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import org.junit.Test;

public class RunCmdTest {
    @Test
    public void collectsBothStreamsAndTheExitCode() {
        Router.CmdResult r = Router.runCmd(5, "/bin/sh", "-c", "echo out; echo err >&2; exit 7");
        assertEquals("out\n", r.out);
        assertEquals("err\n", r.err);
        assertEquals(7, r.code);
    }

    @Test
    public void aCharacterAcrossTheReadChunkBoundaryStaysWhole() {
        // 4095 ASCII bytes, then a two-byte character straddling byte 4096,
        // written in one go so that the first read ends inside it.
        Router.CmdResult r = Router.runCmd(5, "/bin/sh", "-c",
                "f=$(mktemp); head -c 4095 /dev/zero | tr '\\000' a >\"$f\"; printf '\\303\\251' >>\"$f\";"
                + " cat \"$f\"; rm -f \"$f\"");
        assertEquals(4096, r.out.length());
        assertTrue(r.out.endsWith("aé"));
    }

    @Test
    public void aCommandThatCannotStartReportsWhy() {
        Router.CmdResult r = Router.runCmd(5, "/nonexistent/pm", "grant");
        assertEquals("", r.out);
        assertEquals(-1, r.code);
        assertTrue(r.err, r.err.startsWith("java.io.IOException"));
    }

    @Test
    public void aCommandPastItsLimitKeepsWhatItPrinted() {
        Router.CmdResult r = Router.runCmd(1, "/bin/sh", "-c", "echo early; exec sleep 30");
        assertEquals(-1, r.code);
        assertEquals("early\n", r.out);
    }
}
