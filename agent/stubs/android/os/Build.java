package android.os;

public class Build {
    public static final String MODEL = stub();

    public static class VERSION {
        public static final String RELEASE = stub();
        public static final int SDK_INT = Integer.parseInt("0");
    }

    static String stub() {
        return "stub";
    }
}
