package com.morvelquandis.tarvintel.agent;

import java.io.PrintStream;
import java.net.InetAddress;

/** Entry point, started on the device with app_process. */
public final class AgentMain {
    static final int DEFAULT_PORT = 27183;
    /** The desktop hands the session token over in this environment variable. */
    static final String TOKEN_ENV = "TARVINTEL_AGENT_TOKEN";

    private AgentMain() {}

    public static void main(String[] args) {
        Device device = new AndroidDevice();
        int status = run(args, device, "/system/bin", Router.EXEC_TIMEOUT_SECS, System.getenv(TOKEN_ENV), System.out,
                System.err);
        System.exit(status);
    }

    /** The last "--port N" with a decimal N that parses, else DEFAULT_PORT. */
    static int parsePort(String[] args) {
        int port = DEFAULT_PORT;
        for (int i = 0; i + 1 < args.length; i++) {
            if (args[i].equals("--port")) {
                try {
                    port = Integer.parseInt(args[i + 1].trim());
                } catch (NumberFormatException ignored) {
                    // Not a port; the previous one stands.
                }
            }
        }
        return port;
    }

    /** Serves until the process ends; returns 1 when start-up fails. */
    static int run(String[] args, Device device, String binDir, int execTimeoutSecs, String token, PrintStream out,
            PrintStream err) {
        int port = parsePort(args);
        try {
            device.prepareMainLoop();
        } catch (Throwable ignored) {
            // Only the framework's own helpers need the loop.
        }
        try {
            if (token == null || token.isEmpty()) {
                throw new IllegalStateException("未设置环境变量 " + TOKEN_ENV);
            }
            Router router = new Router(device, binDir, execTimeoutSecs);
            try {
                router.warmup();
            } catch (Throwable t) {
                out.println("AGENT_WARN 预热系统 Context 失败: " + t);
            }
            InetAddress loopback = InetAddress.getByAddress(new byte[] {127, 0, 0, 1});
            HttpServer server = new HttpServer(loopback, port, router, token);
            out.println("AGENT_READY port=" + server.port());
            out.flush();
            server.serve();
            return 0;
        } catch (Throwable t) {
            out.println("AGENT_FATAL " + t);
            out.flush();
            t.printStackTrace(err);
            return 1;
        }
    }
}
