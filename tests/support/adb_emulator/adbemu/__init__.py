"""An emulated Android device that the real adb client can connect to over TCP."""
