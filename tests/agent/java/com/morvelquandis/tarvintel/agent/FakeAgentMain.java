package com.morvelquandis.tarvintel.agent;

/**
 * The agent on the desktop JVM with the sample fake device, for tests that
 * talk to it over HTTP. Arguments as the agent's, plus "--bin DIR" naming the
 * folder of the stand-in device commands.
 */
public final class FakeAgentMain {
    private FakeAgentMain() {}

    public static void main(String[] args) {
        String binDir = "/nonexistent";
        for (int i = 0; i + 1 < args.length; i++) {
            if (args[i].equals("--bin")) {
                binDir = args[i + 1];
            }
        }
        System.exit(AgentMain.run(args, FakeDevice.sample(), binDir, Router.EXEC_TIMEOUT_SECS,
                System.getenv(AgentMain.TOKEN_ENV), System.out, System.err));
    }
}
