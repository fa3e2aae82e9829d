// The file operations on listed entries: transfers that never destroy what
// was at their target, checks that tell a missing entry from a failed
// answer, and answers that are no listing.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "adb/files.h"
#include "base/text.h"
#include "fake_adb_scenario.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::fail;
using tarvintel_test::FakeAdb;
using tarvintel_test::out;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSerial = "dev1";
// adb's text for a vanished device, used as the failing answer in the cases where the device is
// gone.
const std::string kGone = "error: device 'dev1' not found";

// Prefixes "-s dev1", the form every per-device call recorded by the fake takes.
Args dev(Args rest) {
    Args a{"-s", kSerial};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

// Each call matches its row of shell patterns (a temporary's random digits
// are a "*").
void expect_calls_match(const std::vector<Args>& calls, const std::vector<Args>& patterns) {
    // Sizes are asserted first so the inner loops never index past a shorter list. FNM_NOESCAPE
    // makes a backslash in a shell-quoted argument match itself instead of escaping the next
    // character.
    ASSERT_EQ(calls.size(), patterns.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].size(), patterns[i].size()) << "call " << i;
        for (size_t j = 0; j < calls[i].size(); ++j) {
            EXPECT_EQ(::fnmatch(patterns[i][j].c_str(), calls[i][j].c_str(), FNM_NOESCAPE), 0)
                << "call " << i << ": " << calls[i][j] << " against " << patterns[i][j];
        }
    }
}

// Lists just the file names in a folder. The tests compare it with one name or with nothing, so
// the listing order does not matter.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// ---- upload ----

const char* const kTemporary = "/sdcard/.a.txt.*.part";
// The temporary as the shell commands see it, single-quoted like every remote path passed through
// "shell".
const char* const kQuotedTemporary = "'/sdcard/.a.txt.*.part'";
// What a push that exits 1 with no output must report; it names both paths. Rows whose cleanup
// also fails must start with this text and add more after it.
const std::string kCutOff = "adb push 失败 (exit=1)，没有输出: /tmp/a.txt -> /sdcard/a.txt";

// One upload scenario: the fake's answer for each step, the calls adb_push must make in order, and
// what it must give back.
struct PushCase {
    const char* name;
    nlohmann::json target;  // the answer to "ls -ld" of the target
    nlohmann::json push;
    nlohmann::json move;     // "mv -f" of the temporary over the target
    nlohmann::json removal;  // "rm -f" of what a failed push left
    std::vector<Args> calls;
    std::optional<int> exit_code;  // none: an Io error
    std::string text;              // the output's text, or the error's
};

// Only a failed ls that says "No such file" counts as nothing at the target; the permission-denied
// row below shows that any other failure does not.
const nlohmann::json kMissing = fail("ls: /sdcard/a.txt: No such file or directory\n");
const nlohmann::json kUsersFile = out("-rw-rw---- 1 root sdcard_rw 5 2024-03-18 09:12 /sdcard/a.txt\n");
const nlohmann::json kPushed = out("/tmp/a.txt: 1 file pushed.\n");
// Exit 1 with nothing printed, the shape of a push cut off midway.
const nlohmann::json kPushCut = out("", 1);

// The existence check quotes the target for the shell, while push gets the raw path as its own
// argument.
const Args kCheck = dev({"shell", "ls", "-ld", "'/sdcard/a.txt'"});
const Args kPushToTarget = dev({"push", "/tmp/a.txt", "/sdcard/a.txt"});
const Args kPushToTemporary = dev({"push", "/tmp/a.txt", kTemporary});
const Args kMoveOver = dev({"shell", "mv", "-f", kQuotedTemporary, "'/sdcard/a.txt'"});
const Args kRemoveTarget = dev({"shell", "rm", "-f", "'/sdcard/a.txt'"});
const Args kRemoveTemporary = dev({"shell", "rm", "-f", kQuotedTemporary});

// The calls column carries the rule. The target is removed only when it was known missing before
// the push. An existing file is replaced only by mv -f after a whole push to a temporary. When
// that fails, only the temporary is removed.
std::vector<PushCase> push_cases() {
    return {
        {"new file", kMissing, kPushed, out(""), out(""), {kCheck, kPushToTarget}, 0, "/tmp/a.txt: 1 file pushed."},
        {"new file cut off: the partial file is removed",
         kMissing,
         kPushCut,
         out(""),
         out(""),
         {kCheck, kPushToTarget, kRemoveTarget},
         1,
         kCutOff},
        {"new file cut off, removal fails too",
         kMissing,
         kPushCut,
         out(""),
         fail(kGone + "\n"),
         {kCheck, kPushToTarget, kRemoveTarget},
         std::nullopt,
         kCutOff + "；设备上可能留下了不完整的文件 /sdcard/a.txt，删除失败：adb 命令失败 (exit=1): " + kGone},
        {"over the user's file: a temporary moved over it",
         kUsersFile,
         kPushed,
         out(""),
         out(""),
         {kCheck, kPushToTemporary, kMoveOver},
         0,
         "/tmp/a.txt: 1 file pushed."},
        {"over the user's file cut off: only the temporary is removed",
         kUsersFile,
         kPushCut,
         out(""),
         out(""),
         {kCheck, kPushToTemporary, kRemoveTemporary},
         1,
         kCutOff},
        {"over the user's file cut off, removal fails too: the temporary is named",
         kUsersFile,
         kPushCut,
         out(""),
         fail(kGone + "\n"),
         {kCheck, kPushToTemporary, kRemoveTemporary},
         std::nullopt,
         kCutOff + "；设备上可能留下了不完整的文件 /sdcard/.a.txt."},
        {"the move over the user's file fails: the temporary is removed",
         kUsersFile,
         kPushed,
         fail("mv: /sdcard/a.txt: Read-only file system\n"),
         out(""),
         {kCheck, kPushToTemporary, kMoveOver, kRemoveTemporary},
         1,
         "mv: /sdcard/a.txt: Read-only file system"},
        {"a folder at the target takes the file in, as adb does",
         out("drwxrwx--x 2 root sdcard_rw 4096 2024-03-18 09:12 /sdcard/a.txt\n"),
         kPushCut,
         out(""),
         out(""),
         {kCheck, kPushToTarget},
         1,
         kCutOff},
        {"an unclear answer leaves whatever is there alone",
         fail("ls: /sdcard/a.txt: Permission denied\n"),
         kPushCut,
         out(""),
         out(""),
         {kCheck, kPushToTarget},
         1,
         kCutOff},
    };
}

// Every case registers all four answers, so the recorded calls alone show which steps adb_push
// chose. For example, "new file" stops after push and never reaches mv or rm.
TEST(AdbPush, NeverDestroysWhatWasAtItsTarget) {
    for (const PushCase& c : push_cases()) {
        SCOPED_TRACE(c.name);
        FakeAdb fake;
        fake.on(kCheck, c.target);
        // The '*' lets one answer serve a push to the target or to a temporary.
        fake.on(dev({"push", "/tmp/a.txt", "*"}), c.push);
        fake.on(dev({"shell", "mv", "-f", "*", "*"}), c.move);
        fake.on(dev({"shell", "rm", "-f", "*"}), c.removal);
        auto pushed = adb_push(fake.path(), kSerial, "/tmp/a.txt", "/sdcard/a.txt");
        // A push that ran comes back as output even with exit 1. Only a cleanup that also fails
        // turns it into an Io error.
        if (c.exit_code) {
            ASSERT_TRUE(pushed.ok()) << pushed.error().fmt();
            EXPECT_EQ(pushed->exit_code, *c.exit_code);
            EXPECT_EQ(pushed->combined_text(), c.text);
        } else {
            ASSERT_FALSE(pushed.ok());
            EXPECT_EQ(pushed.error().kind(), CoreError::Kind::Io);
            // rfind at position 0 is a prefix test. It is needed because the temporary's name in
            // the error continues with random digits after ".a.txt.".
            EXPECT_EQ(pushed.error().fmt().rfind(c.text, 0), 0u) << pushed.error().fmt();
        }
        expect_calls_match(fake.calls(), c.calls);
    }
}

// ---- download ----

struct PullCase {
    // before and after are the local file's contents; exit_code must be reported even when the
    // download was cut off.
    const char* name;
    std::optional<std::string> before;  // the local file before the download
    nlohmann::json pull;
    std::optional<std::string> after;  // none: no file there
    int exit_code;
};

// A download that stops partway must neither overwrite KEEPME nor leave any file behind when there
// was none. The download folder must end up holding at most the one target name.
TEST(AdbPullEntry, ReplacesTheLocalFileOnlyWithACompleteDownload) {
    // "arg" 4 counts from zero over "-s dev1 pull remote local", so the fake writes into the local
    // path adb was handed.
    const nlohmann::json complete = {{"write_arg_file", {{"arg", 4}, {"content", "NEW BYTES"}}}};
    const nlohmann::json cut_off = {{"write_arg_file", {{"arg", 4}, {"content", "NEW"}}},
                                    {"stderr", "adb: error: failed to read data: connection reset\n"},
                                    {"exit", 1}};
    const PullCase cases[] = {
        {"complete over a file", "KEEPME", complete, "NEW BYTES", 0},
        {"complete, new file", std::nullopt, complete, "NEW BYTES", 0},
        {"cut off over a file", "KEEPME", cut_off, "KEEPME", 1},
        {"cut off, new file", std::nullopt, cut_off, std::nullopt, 1},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.name);
        tarvintel_test::TempDir downloads;
        const fs::path local = downloads.path() / "pulled.bin";
        if (c.before) tarvintel_test::write_file(local, *c.before);
        FakeAdb fake;
        fake.on(dev({"pull", "/sdcard/pulled.bin", "*"}), c.pull);
        // Registered so that an existence check, if adb_pull_entry makes one, finds the entry.
        fake.on(dev({"shell", "ls", "-d", "'/sdcard/pulled.bin'"}), out("/sdcard/pulled.bin\n"));

        auto pulled = adb_pull_entry(fake.path(), kSerial, "/sdcard/pulled.bin", local);
        ASSERT_TRUE(pulled.ok()) << pulled.error().fmt();
        EXPECT_EQ(pulled->exit_code, c.exit_code);
        if (c.after) {
            EXPECT_EQ(tarvintel_test::read_file(local), *c.after);
            EXPECT_EQ(names_in(downloads.path()), std::vector<std::string>{"pulled.bin"});
        } else {
            EXPECT_TRUE(names_in(downloads.path()).empty());
        }
        // adb wrote beside the target, never into it.
        const std::string written_to = fake.calls().at(0).at(4);
        // The first recorded call must be the pull. Its destination must sit in the download
        // folder under a hidden .pulled.bin.<random>.part name.
        EXPECT_EQ(fs::path(written_to).parent_path(), downloads.path());
        EXPECT_EQ(::fnmatch(".pulled.bin.*.part", fs::path(written_to).filename().c_str(), 0), 0) << written_to;
    }
}

// ---- a gone device is not a missing entry ----

struct GoneCase {
    const char* name;
    nlohmann::json check;  // the answer to "ls -d"
};

// Both answers differ from "No such file": a device-not-found failure, and a blank exit-0 answer
// followed by a failing get-state. Move and pull must return adb's own message with exit 1, pull
// must leave no file, and remove must fail outright.
TEST(ListedEntries, AnAnswerThatIsNotNoSuchFileIsTheOperationsOwnError) {
    const GoneCase answers[] = {
        {"device not found", fail(kGone + "\n")},
        {"shell cut off: blank with exit 0, then the state", out("")},
    };
    for (const GoneCase& c : answers) {
        SCOPED_TRACE(c.name);
        tarvintel_test::TempDir downloads;
        FakeAdb fake;
        fake.on(dev({"shell", "ls", "-d", "*"}), c.check);
        fake.on(dev({"get-state"}), fail(kGone + "\n"));
        // Any call not matched above also gets the gone message, so no step ever runs without an
        // answer.
        fake.otherwise(fail(kGone + "\n"));

        auto moved = adb_move_entry(fake.path(), kSerial, "/sdcard/a.txt", "/sdcard/b.txt");
        ASSERT_TRUE(moved.ok()) << moved.error().fmt();
        EXPECT_EQ(moved->exit_code, 1);
        EXPECT_EQ(moved->combined_text(), kGone);

        auto pulled = adb_pull_entry(fake.path(), kSerial, "/sdcard/a.txt", downloads.path() / "a.txt");
        ASSERT_TRUE(pulled.ok()) << pulled.error().fmt();
        EXPECT_EQ(pulled->exit_code, 1);
        EXPECT_EQ(pulled->combined_text(), kGone);
        EXPECT_TRUE(names_in(downloads.path()).empty());

        auto removed = adb_remove_entry(fake.path(), kSerial, "/sdcard/a.txt", false);
        ASSERT_FALSE(removed.ok());
        EXPECT_EQ(removed.error().fmt(), "adb 命令失败 (exit=1): " + kGone);
        // No call may be rm. The index skips "-s dev1" and, for shell calls, the word "shell",
        // landing on the command name.
        for (const Args& call : fake.calls()) EXPECT_NE(call.at(2 + (call.at(2) == "shell" ? 1 : 0)), "rm");
    }
}

// ---- answers that are no listing ----

std::string random_bytes(size_t count) {
    // The fixed seed makes the 3000 bytes identical on every run, so a failure reproduces; each
    // byte is the low 8 bits of one generator output.
    std::mt19937 generator(38);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// An answer is a listing if it has an entry line or a total line. Anything else is an error whose
// text starts with the prefix and adds some detail. That text must be valid UTF-8 and free of
// control characters, even for random bytes.
TEST(AdbListDir, AnAnswerWithNeitherEntriesNorTotalIsAnError) {
    const std::string garbage = random_bytes(3000);
    struct Case {
        const char* name;
        std::string answer;
        std::optional<size_t> entries;  // none: an error
    };
    const Case cases[] = {
        {"random bytes", garbage, std::nullopt},
        {"an old toolbox's refusal", "opendir failed, Permission denied\n", std::nullopt},
        {"an empty folder", "total 0\n", 0},
        {"entries without a total line", "-rw-rw---- 1 root sdcard_rw 5 2024-03-18 09:12 a.txt\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAdb fake;
        const fs::path answer = fake.dir().path() / "answer.bin";
        tarvintel_test::write_file(answer, c.answer);
        // Served from a file so the answer can be arbitrary bytes, NULs included.
        fake.on(dev({"shell", "ls", "-la", "'/sdcard/'"}), {{"stdout_file", answer.string()}});
        auto listed = adb_list_dir(fake.path(), kSerial, "/sdcard");
        if (c.entries) {
            ASSERT_TRUE(listed.ok()) << listed.error().fmt();
            EXPECT_EQ(listed->size(), *c.entries);
            continue;
        }
        ASSERT_FALSE(listed.ok());
        const std::string text = listed.error().fmt();
        EXPECT_EQ(text.rfind("无法读取目录列表：", 0), 0u) << text;
        EXPECT_GT(text.size(), std::string("无法读取目录列表：").size());
        EXPECT_TRUE(text::is_valid_utf8(text));
        for (const char ch : text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << text;
    }
    // A readable refusal is quoted in full after the prefix, without its trailing newline.
    FakeAdb fake;
    fake.on(dev({"shell", "ls", "-la", "'/sdcard/'"}), out("opendir failed, Permission denied\n"));
    EXPECT_EQ(adb_list_dir(fake.path(), kSerial, "/sdcard").error().fmt(),
              "无法读取目录列表：opendir failed, Permission denied");
}

}  // namespace
