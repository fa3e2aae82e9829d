#!/usr/bin/python3
"""The device's command-line tools, one program called by many names.

The device shell runs with PATH set to the fake root's system/bin, where every
tool is a link to this file. Device paths (arguments starting with "/") are
mapped into the fake root before a real tool sees them, and mapped back in
what it prints.
"""
import os
import sys

ROOT = os.environ["ANDROID_FAKE_ROOT"]
STATE = os.path.join(ROOT, "emulator")


def host_path(arg):
    return os.path.join(ROOT, os.path.normpath(arg).lstrip("/")) if arg.startswith("/") else arg


def read_state(name):
    with open(os.path.join(STATE, name), encoding="utf-8") as source:
        return source.read()


def append_state(name, line):
    with open(os.path.join(STATE, name), "a", encoding="utf-8") as log:
        log.write(line + "\n")


def properties():
    result = {}
    for line in read_state("../system/build.prop").splitlines():
        key, separator, value = line.partition("=")
        if separator:
            result[key] = value
    return result


def run_mapped(program, extra, args):
    """Runs a real tool on mapped paths; the fake root vanishes from its messages."""
    import subprocess
    done = subprocess.run([program, *extra, *(host_path(a) for a in args)], capture_output=True,
                          env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TZ": "UTC"})
    sys.stdout.buffer.write(done.stdout.replace(ROOT.encode() + b"/", b"/"))
    sys.stderr.buffer.write(done.stderr.replace(ROOT.encode() + b"/", b"/").replace(program.encode(), os.path.basename(program).encode()))
    return done.returncode


def tool_getprop(args):
    props = properties()
    if args:
        print(props.get(args[0], ""))
    else:
        for key in sorted(props):
            print(f"[{key}]: [{props[key]}]")
    return 0


def tool_ls(args):
    # Missing paths are reported the way toybox does, with exit code 1.
    missing = [a for a in args if not a.startswith("-") and not os.path.lexists(host_path(a))]
    for path in missing:
        print(f"ls: {path}: No such file or directory", file=sys.stderr)
    present = [a for a in args if a not in missing]
    if missing and not any(not a.startswith("-") for a in present):
        return 1
    code = run_mapped("/bin/ls", ["-N", "--time-style=+%Y-%m-%d %H:%M"], present)
    return 1 if missing or code else 0


def tool_cat(args):
    return run_mapped("/bin/cat", [], args)


def tool_rm(args):
    return run_mapped("/bin/rm", [], args)


def tool_mv(args):
    return run_mapped("/bin/mv", [], args)


def tool_mkdir(args):
    return run_mapped("/bin/mkdir", [], args)


def tool_sleep(args):
    os.execv("/bin/sleep", ["sleep", *args])


def tool_sh(args):
    os.execv("/bin/sh", ["sh", *args])


def tool_stty(args):
    os.execv("/bin/stty", ["stty", *args])


def tool_df(args):
    sys.stdout.write(read_state("df.txt"))
    return 0


def tool_uname(args):
    print(properties().get("emulator.uname", "Linux"))
    return 0


def tool_id(args):
    print("uid=2000(shell) gid=2000(shell) groups=2000(shell)")
    return 0


def tool_ps(args):
    # An older toolbox ps: it knows -A but no column list.
    if "-o" in args:
        print("bad -o", file=sys.stderr)
        return 1
    sys.stdout.write(read_state("ps.txt"))
    return 0


def tool_kill(args):
    pids = {line.split()[1] for line in read_state("ps.txt").splitlines()[1:] if len(line.split()) > 1}
    target = args[-1] if args else ""
    if target not in pids:
        print(f"/system/bin/sh: kill: {target}: No such process", file=sys.stderr)
        return 1
    append_state("kill.log", target)
    return 0


def installed_packages():
    try:
        return read_state("installed.txt").split()
    except FileNotFoundError:
        return []


def tool_pm(args):
    if args[:2] == ["list", "packages"]:
        lines = read_state("packages.txt").splitlines()
        lines += [f"package:/data/app/{name}-1/base.apk={name}" for name in installed_packages()]
        if "-3" in args:
            lines = [line for line in lines if line.startswith("package:/data/")]
        elif "-s" in args:
            lines = [line for line in lines if not line.startswith("package:/data/")]
        if "-f" not in args:
            lines = ["package:" + line.rpartition("=")[2] for line in lines]
        print("\n".join(lines))
        return 0
    if args and args[0] in ("clear", "grant", "revoke"):
        append_state("pm.log", " ".join(args))
        if args[0] == "clear":
            print("Success")
        return 0
    print(f"Unknown command: {' '.join(args)}", file=sys.stderr)
    return 1


def tool_cmd(args):
    """cmd package install -S SIZE [flags] [-]: reads exactly SIZE bytes of APK from stdin."""
    if args[:2] != ["package", "install"] or "-S" not in args:
        print("cmd: unsupported", file=sys.stderr)
        return 1
    size = int(args[args.index("-S") + 1])
    data = b""
    while len(data) < size:
        chunk = os.read(0, size - len(data))
        if not chunk:
            break
        data += chunk
    if len(data) != size or not data.startswith(b"PK\x03\x04"):
        print("Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse /data/app/vmdl1.tmp/base.apk]")
        return 1
    name = data[4:].split(b"\n", 1)[0].decode("ascii", "replace").strip() or "com.example.installed"
    append_state("installed.txt", name)
    print("Success")
    return 0


def tool_dumpsys(args):
    service = args[0] if args else ""
    try:
        sys.stdout.write(read_state(f"dumpsys_{service}.txt"))
    except FileNotFoundError:
        print(f"Can't find service: {service}")
    return 0


def tool_screencap(args):
    image = read_state_bytes("screen.png")
    files = [a for a in args if not a.startswith("-")]
    if files:
        with open(host_path(files[0]), "wb") as target:
            target.write(image)
    elif properties().get("emulator.screencap") == "crlf":
        # As a shell that turns each line feed into CR LF delivers it.
        sys.stdout.buffer.write(image.replace(b"\n", b"\r\n"))
    else:
        sys.stdout.buffer.write(image)
    return 0


def read_state_bytes(name):
    with open(os.path.join(STATE, name), "rb") as source:
        return source.read()


def tool_input(args):
    append_state("input.log", " ".join(args))
    return 0


def tool_wm(args):
    if args[:1] == ["size"]:
        print("Physical size: 1080x2400")
    elif args[:1] == ["density"]:
        print("Physical density: 420")
    return 0


def tool_reboot(args):
    append_state("reboot.log", " ".join(args))
    return 0


def main():
    name = os.path.basename(sys.argv[0])
    tool = globals().get("tool_" + name)
    if tool is None:
        print(f"/system/bin/sh: {name}: not found", file=sys.stderr)
        return 127
    return tool(sys.argv[1:])


if __name__ == "__main__":
    sys.stdout.flush()
    sys.exit(main())
