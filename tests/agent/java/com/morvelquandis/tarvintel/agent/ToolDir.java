package com.morvelquandis.tarvintel.agent;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/** A temporary folder of shell scripts standing in for /system/bin. */
final class ToolDir {
    final Path dir;

    ToolDir() throws IOException {
        dir = Files.createTempDirectory("agent-tools");
        dir.toFile().deleteOnExit();
    }

    /** Writes an executable script NAME with the given shell body. */
    ToolDir tool(String name, String body) throws IOException {
        Path script = dir.resolve(name);
        Files.write(script, ("#!/bin/sh\n" + body + "\n").getBytes(StandardCharsets.UTF_8));
        File file = script.toFile();
        file.setExecutable(true);
        file.deleteOnExit();
        return this;
    }

    String path() {
        return dir.toString();
    }
}
