/*
 * Builds the canned answers that a fake adb gives to a benchmark with many devices. Each Rule
 * pairs argument patterns with an answer. device_rules gathers fixed answers for the listing,
 * screenshot, properties, memory, CPU, processes, packages, files and state, then appends the
 * sample rules. answer_devices installs the rules in order on a FakeAdb, with one empty answer for
 * everything else. unanswered uses the local matcher to list recorded calls that no rule fits.
 * Every fixed rule has "*" for the serial, so each listed device gets the same answers.
 */
#include "device_list_answers.h"

#include <fnmatch.h>

#include <utility>

namespace device_list_bench {
namespace {

using tarvintel_test::out;
using tarvintel_test::sample_answer;
using Part = std::pair<std::string, int>;

std::string listing(int devices) {
    // With devices = 0 only the header line is returned; transport ids count from 1.
    std::string text = "List of devices attached\n";
    for (int i = 0; i < devices; ++i) {
        text += serial_of(i) + " device product:box model:TV_Box transport_id:" + std::to_string(i + 1) + "\n";
    }
    return text;
}

// A box's getprop lists several hundred properties; the overview reads a few.
std::string properties() {
    std::string text = "[ro.product.model]: [" + kModel.toStdString() +
                       "]\n[ro.product.brand]: [Box]\n[ro.product.manufacturer]: [Box]\n"
                       "[ro.build.version.release]: [12]\n[ro.build.version.sdk]: [31]\n"
                       "[ro.hardware.egl]: [mali]\n[ro.board.platform]: [rk3588]\n"
                       "[ro.serialno]: [B0X4K0123456789]\n";
    // Six hundred padding lines give the answer the bulk of a real getprop, so parsing cost is
    // realistic.
    for (int i = 0; i < 600; ++i) {
        text += "[persist.vendor.box.setting_" + std::to_string(i) + "]: [value-" + std::to_string(i * 7) + "]\n";
    }
    return text;
}

std::string meminfo() {
    return "MemTotal:        4012345 kB\nMemFree:          512000 kB\nMemAvailable:    1604938 kB\n"
           "Buffers:           65536 kB\nCached:          1419200 kB\nSwapCached:        12000 kB\n"
           "Active:          1901120 kB\nInactive:         873440 kB\nActive(anon):     901120 kB\n"
           "Inactive(anon):   273440 kB\nActive(file):    1000000 kB\nInactive(file):   600000 kB\n"
           "Unevictable:        4096 kB\nMlocked:            4096 kB\nSwapTotal:       1048572 kB\n"
           "SwapFree:         948572 kB\nDirty:                52 kB\nWriteback:             0 kB\n"
           "AnonPages:        960000 kB\nMapped:           600000 kB\nShmem:             12000 kB\n"
           "KReclaimable:      80000 kB\nSlab:             200000 kB\nSReclaimable:      80000 kB\n"
           "SUnreclaim:       120000 kB\nKernelStack:       30000 kB\nPageTables:        60000 kB\n"
           "CommitLimit:     3054744 kB\nCommitted_AS:   60000000 kB\nVmallocTotal:   263061440 kB\n"
           "VmallocUsed:       80000 kB\nCmaTotal:          16384 kB\nCmaFree:             512 kB\n";
}

std::string cpuinfo() {
    std::string text;
    for (int core = 0; core < 8; ++core) {
        text += "processor\t: " + std::to_string(core) +
                "\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp"
                " cpuid asimdrdm lrcpc dcpop asimddp\nCPU implementer\t: 0x41\nCPU architecture: 8\n"
                "CPU variant\t: 0x2\nCPU part\t: 0xd05\nCPU revision\t: 0\n\n";
    }
    return text + "Hardware\t: Rockchip RK3588\nSerial\t\t: 290b8000f6c1c0a3\n";
}

std::string processes() {
    std::string text = "  PID USER            RSS    VSZ NAME\n";
    static const char* const kNames[] = {"com.android.systemui",           "com.box.launcher",  "surfaceflinger",
                                         "android.hardware.audio.service", "com.android.phone", "mediaserver"};
    for (int i = 0; i < 240; ++i) {
        // The first 40 rows are bracketed kernel-thread names; the remaining 200 cycle through six
        // names, so names repeat (i = 40 gives kNames[4]).
        const std::string name = i < 40 ? "[kworker/" + std::to_string(i) + ":1]" : std::string(kNames[i % 6]);
        text += std::to_string(100 + i * 13) + " u0_a" + std::to_string(i % 90) + "  " + std::to_string(8000 + i * 97) +
                " " + std::to_string(10000000 + i * 4099) + " " + name + "\n";
    }
    return text;
}

std::string packages() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "com.vendor" + std::to_string(i) + ".tv.app" + std::to_string(i);
        // Each line has the form package:<apk path>=<package name>, for 40 packages.
        text += "package:/data/app/~~x9Q" + std::to_string(i) + "==/" + name + "-1/base.apk=" + name + "\n";
    }
    return text;
}

std::string sdcard() {
    std::string text =
        "total 76\ndrwxrws--- 16 u0_a0 media_rw 3452 2024-03-18 09:12 .\n"
        "drwx--x--x  4 root  sdcard_rw 4096 2024-03-18 09:11 ..\n";
    // The directory list is the entries '.' and '..', thirteen folders, and one file.
    for (const char* dir : {"Alarms", "Android", "Audiobooks", "DCIM", "Documents", "Download", "Movies", "Music",
                            "Notifications", "Pictures", "Podcasts", "Recordings", "Ringtones"}) {
        text += "drwxrws---  2 u0_a0 media_rw 3452 2024-03-18 09:12 " + std::string(dir) + "\n";
    }
    return text + "-rw-rw----  1 u0_a0 media_rw 48213 2024-03-18 09:40 notes.txt\n";
}

std::string battery() {
    return "Current Battery Service state:\n  AC powered: true\n  USB powered: false\n  Wireless powered: false\n"
           "  Max charging current: 500000\n  Max charging voltage: 5000000\n  Charge counter: 2617000\n"
           "  status: 2\n  health: 2\n  present: true\n  level: 80\n  scale: 100\n  voltage: 4012\n"
           "  temperature: 312\n  technology: Li-ion\n";
}

// The same stat text answers every sample.
const std::string kStat =
    "cpu  10000 0 5000 80000 500 0 100 0 0 0\ncpu0 1250 0 625 10000 60 0 12 0 0 0\n"
    "intr 114930548 113199788 3 0 5 263\nctxt 1990473\nbtime 1710723071\nprocesses 2915\n"
    "procs_running 1\nprocs_blocked 0\nsoftirq 1240 0 482 3 172 0 0 101 297 0 185\n";

// One shell serves a whole sample: its parts come in the order CPU, memory,
// temperature (all three thermal files until one has answered), battery.
std::vector<Rule> sample_rules() {
    // Each Part's int goes to sample_answer with its text; missing pairs empty text with 1, while
    // the others carry 0.
    const Part stat{kStat, 0}, memory{meminfo(), 0}, zone0{"41500\n", 0}, missing{"", 1}, charge{battery(), 0};
    std::vector<Rule> rules;
    // Each of the four command shapes gets two rules: one for commands that also read /proc/stat,
    // with the stat part put first, and one for commands that don't.
    for (const bool cpu : {true, false}) {
        const std::string head = cpu ? "*/proc/stat*" : "*";
        const auto parts = [&](std::vector<Part> rest) {
            if (cpu) rest.insert(rest.begin(), stat);
            return sample_answer(rest);
        };
        // The shapes run from longest to shortest. A line with thermal_zone1 and dumpsys battery
        // also fits the next, shorter pattern, so more than one rule can match a call. The zone1
        // shapes carry two failed thermal parts after zone0's answer; the meminfo shapes carry
        // none.
        rules.push_back({{"-s", "*", "shell", head + "thermal_zone1*dumpsys battery*"},
                         parts({memory, zone0, missing, missing, charge})});
        rules.push_back({{"-s", "*", "shell", head + "thermal_zone1*"}, parts({memory, zone0, missing, missing})});
        rules.push_back(
            {{"-s", "*", "shell", head + "/proc/meminfo*dumpsys battery*"}, parts({memory, zone0, charge})});
        rules.push_back({{"-s", "*", "shell", head + "/proc/meminfo*thermal_zone0*"}, parts({memory, zone0})});
    }
    return rules;
}

bool matches(const std::vector<std::string>& patterns, const std::vector<std::string>& args) {
    for (size_t i = 0; i < patterns.size(); ++i) {
        // A final "**" accepts any remaining arguments, even none: {"shell", "**"} matches
        // {"shell"}, because the check returns before the argument count is looked at.
        if (patterns[i] == "**" && i + 1 == patterns.size()) return true;
        if (i >= args.size() || fnmatch(patterns[i].c_str(), args[i].c_str(), 0) != 0) return false;
    }
    // Without a final "**" the counts must be equal, so a call with extra arguments fails.
    return patterns.size() == args.size();
}

}  // namespace

std::string serial_of(int index) {
    // Each index gets its own address: the third part is index / 250 and the fourth is index %
    // 250, so index 251 gives parts 1 and 1. Serials stay distinct for indices below 62,500.
    return "10.0." + std::to_string(index / 250) + "." + std::to_string(index % 250) + ":5555";
}

std::vector<Rule> device_rules(int devices, const std::string& png) {
    // meminfo is answered both as one shell string and as two words, since the shell command can
    // arrive either way. The screenshot answer passes png under stdout_file instead of as text
    // output.
    std::vector<Rule> rules = {
        {{"devices", "-l"}, out(listing(devices))},
        {{"-s", "*", "exec-out", "screencap", "-p"}, {{"stdout_file", png}}},
        {{"-s", "*", "shell", "getprop"}, out(properties())},
        {{"-s", "*", "shell", "cat /proc/meminfo"}, out(meminfo())},
        {{"-s", "*", "shell", "cat", "/proc/meminfo"}, out(meminfo())},
        {{"-s", "*", "shell", "df /data"},
         out("Filesystem       1K-blocks    Used Available Use% Mounted on\n"
             "/dev/block/dm-7  25000000 5000000  20000000  20% /data\n")},
        {{"-s", "*", "shell", "cat /proc/cpuinfo"}, out(cpuinfo())},
        {{"-s", "*", "shell", "cat /sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}, out("2400000\n")},
        {{"-s", "*", "shell", "uname -r"}, out("5.10.160-android12-9\n")},
        {{"-s", "*", "shell", "ps", "-A", "-o", "PID,USER,RSS,VSZ,NAME"}, out(processes())},
        {{"-s", "*", "shell", "pm list packages -f*"}, out(packages())},
        {{"-s", "*", "shell", "ls", "-la", "*"}, out(sdcard())},
        {{"-s", "*", "get-state"}, out("device\n")},
    };
    // The sample rules go after the fixed ones, keeping their own order.
    for (Rule& rule : sample_rules()) rules.push_back(std::move(rule));
    return rules;
}

void answer_devices(tarvintel_test::FakeAdb& fake, const std::vector<Rule>& rules) {
    for (const Rule& rule : rules) fake.on(rule.args, rule.answer);
    // Any call that no rule matches gets the same empty output.
    fake.otherwise(out(""));
}

std::vector<std::vector<std::string>> unanswered(const std::vector<Rule>& rules,
                                                 const std::vector<std::vector<std::string>>& calls) {
    std::vector<std::vector<std::string>> left;
    for (const auto& call : calls) {
        bool answered = false;
        // Once a call is answered, the || skips matching the remaining rules; the cost is calls ×
        // rules at most.
        for (const Rule& rule : rules) answered = answered || matches(rule.args, call);
        if (!answered) left.push_back(call);
    }
    return left;
}

}  // namespace device_list_bench
