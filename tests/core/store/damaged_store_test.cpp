// Store files replaced by things that are not store files: each load must
// end with the defaults and the thing set aside, without hanging or growing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "store/app_log.h"
#include "store/device_store.h"
#include "store/mirror_settings.h"
#include "store/screenshot_config.h"
#include "store/settings.h"
#include "store/store_file.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::PrivateHome;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Set when built with address sanitizer under either compiler's macro; it decides whether the
// child's load gets a memory limit.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// One store under test: its file name, a way to save its defaults into a folder, and a check that
// loading that folder gives those defaults.
struct StoreKind {
    const char* file;
    std::function<Result<void>(const fs::path&)> save_defaults;
    std::function<bool(const fs::path&)> loads_defaults;
};

// For devices, an empty list stands for the defaults, both when saving and when checking the load.
const StoreKind kStores[] = {
    {"settings.json", [](const fs::path& dir) { return Settings::defaults().save(dir); },
     [](const fs::path& dir) { return Settings::load_from(dir) == Settings::defaults(); }},
    {"devices.json", [](const fs::path& dir) { return save_devices(dir, {}); },
     [](const fs::path& dir) { return load_devices(dir).empty(); }},
    {"mirror.json", [](const fs::path& dir) { return MirrorSettings::defaults().save(dir); },
     [](const fs::path& dir) { return MirrorSettings::load(dir) == MirrorSettings::defaults(); }},
};

// One way to put something other than a valid store file at the store's name.
struct Damage {
    const char* name;
    mode_t kind;  // what lstat shows for the damaged entry, and for it once set aside
    std::function<void(const fs::path& file, const StoreKind& store)> make;
};

// A fifo with no writer can block a read, /dev/zero never reaches end of file, a self-link never
// resolves and a folder cannot be read as a file; every load must still finish.
const Damage kDamages[] = {
    {"fifo", S_IFIFO, [](const fs::path& file, const StoreKind&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    {"link_to_dev_zero", S_IFLNK,
     [](const fs::path& file, const StoreKind&) { fs::create_symlink("/dev/zero", file); }},
    {"link_loop", S_IFLNK, [](const fs::path& file, const StoreKind&) { fs::create_symlink(file.filename(), file); }},
    {"folder", S_IFDIR, [](const fs::path& file, const StoreKind&) { fs::create_directories(file / "inner"); }},
    // A valid record padded past the size limit: read whole, it would load.
    {"huge_valid_record", S_IFREG,
     [](const fs::path& file, const StoreKind& store) {
         // Saves a valid defaults file, then appends 1 MiB blocks of spaces until more than
         // kStoreSizeLimit bytes are added, so only the size limit can make the load reject it.
         ASSERT_TRUE(store.save_defaults(file.parent_path()).ok());
         const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         const std::string spaces(1024 * 1024, ' ');
         for (uint64_t written = 0; written <= kStoreSizeLimit; written += spaces.size())
             ASSERT_EQ(::write(fd, spaces.data(), spaces.size()), static_cast<ssize_t>(spaces.size()));
         ::close(fd);
     }},
};

// Returns the file-type bits from lstat, so a link is reported as a link rather than as its
// target; 0 means nothing is there.
mode_t entry_kind(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Runs the load in a child of this test: a load that blocks is ended by the
// alarm, and one that reads without end by the address-space limit (not under
// ASan, which reserves far more). Whether the child saw the defaults is its exit code.
testing::AssertionResult loads_defaults_in_child(const StoreKind& store, const fs::path& dir) {
    // The load runs in a forked child, so a hang or a runaway read ends the child rather than the
    // test process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        if (!kAddressSanitizer) {
            // Caps the address space at 4 << 30 bytes (4 GiB), so a load that keeps reading
            // /dev/zero is stopped.
            const rlimit memory{4ull << 30, 4ull << 30};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        ::_exit(store.loads_defaults(dir) ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return testing::AssertionFailure() << "waitpid failed";
    // A signal means the alarm or the memory limit ended the load before it could return.
    if (WIFSIGNALED(status)) return testing::AssertionFailure() << "the load was ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0) return testing::AssertionFailure() << "the load did not give the defaults";
    return testing::AssertionSuccess();
}

class DamagedStore : public testing::TestWithParam<std::tuple<size_t, size_t>> {};

}  // namespace

TEST_P(DamagedStore, LoadsDefaultsAndSetsTheEntryAside) {
    // The two parameters index kStores and kDamages, so every store meets every damage.
    const StoreKind& store = kStores[std::get<0>(GetParam())];
    const Damage& damage = kDamages[std::get<1>(GetParam())];
    PrivateHome home;
    const fs::path dir = home.data_dir();
    fs::create_directories(dir);
    const fs::path file = dir / store.file;
    damage.make(file, store);
    // Confirms the damage is in place first, so a failure below is the loader's and not a failed
    // setup.
    ASSERT_EQ(entry_kind(file), damage.kind);

    EXPECT_TRUE(loads_defaults_in_child(store, dir));

    // After the load nothing remains at the store's name: the damaged entry was moved out of the
    // way.
    EXPECT_EQ(entry_kind(file), 0u) << "the damaged entry was left in the store's place";
    int set_aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Set-aside entries start with the store's name plus .corrupt-; exactly one must exist,
        // and it must keep the damaged entry's own type, link or fifo included.
        if (!entry.path().filename().string().starts_with(std::string(store.file) + ".corrupt-")) continue;
        ++set_aside;
        EXPECT_EQ(entry_kind(entry.path()), damage.kind) << entry.path();
    }
    EXPECT_EQ(set_aside, 1);

    // The store works again: the next save writes a fresh file that loads.
    ASSERT_TRUE(store.save_defaults(dir).ok());
    EXPECT_TRUE(store.loads_defaults(dir));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore,
                         testing::Combine(testing::Range<size_t>(0, std::size(kStores)),
                                          testing::Range<size_t>(0, std::size(kDamages))),
                         [](const auto& info) {
                             // Each test name joins the store file and the damage name, with dots
                             // turned into underscores, since gtest parameter names may hold only
                             // letters, digits and underscores.
                             std::string name = std::string(kStores[std::get<0>(info.param)].file) + "_" +
                                                kDamages[std::get<1>(info.param)].name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

namespace {

// what names the store and instead says what is used in its place; the test joins both into the
// expected notice.
struct ReportedStore {
    const char* file;
    const char* what;
    const char* instead;
    // Loads `dir` and hands back the sentence for the user, if any.
    std::function<std::optional<std::string>(const fs::path&)> load;
};

const ReportedStore kReportedStores[] = {
    {"settings.json", "设置文件", "本次使用默认设置",
     [](const fs::path& dir) {
         std::optional<std::string> notice;
         // The load must still give defaults; the notice out-parameter carries the sentence for
         // the user.
         EXPECT_EQ(Settings::load_from(dir, &notice), Settings::defaults());
         return notice;
     }},
    {"mirror.json", "投屏设置文件", "本次使用默认设置",
     [](const fs::path& dir) {
         std::optional<std::string> notice;
         EXPECT_EQ(MirrorSettings::load(dir, &notice), MirrorSettings::defaults());
         return notice;
     }},
    {"devices.json", "设备历史文件", "本次使用空的设备历史",
     [](const fs::path& dir) {
         std::optional<std::string> notice;
         EXPECT_TRUE(load_devices(dir, &notice).empty());
         return notice;
     }},
    {"screenshot.json", "截图设置文件", "本次使用默认设置",
     [](const fs::path& dir) {
         std::optional<std::string> notice;
         EXPECT_EQ(AutoScreenshotConfig::load(dir, &notice), AutoScreenshotConfig::defaults());
         return notice;
     }},
};

// Returns the single set-aside entry for the file, or nullopt if there is none or more than one.
std::optional<fs::path> only_set_aside(const fs::path& dir, const std::string& file) {
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.path().filename().string().starts_with(file + ".corrupt-")) continue;
        if (found) return std::nullopt;
        found = entry.path();
    }
    return found;
}

size_t count(const std::string& text, const std::string& word) {
    size_t n = 0;
    // Each search resumes one byte after the last match, so overlapping occurrences are counted as
    // well.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

// The user learns why a store starts empty: the log names the file, why it
// could not be used and where it was moved, and the loader hands over the
// sentence to show, once.
TEST(SetAsideStores, TheLogNamesTheMovedFileAndTheUserIsToldOnce) {
    for (const ReportedStore& store : kReportedStores) {
        SCOPED_TRACE(store.file);
        PrivateHome home;
        const fs::path dir = home.data_dir();
        // JSON cut off mid-object cannot be parsed, which must cause the file to be set aside.
        tarvintel_test::write_file(dir / store.file, "{\"theme\": ");

        const std::optional<std::string> notice = store.load(dir);

        const std::optional<fs::path> aside = only_set_aside(dir, store.file);
        ASSERT_TRUE(aside.has_value());
        // The expected notice names the exact path the file was moved to.
        const std::string outcome = "已另存为 " + aside->string() + "，" + store.instead;
        EXPECT_EQ(notice, std::string(store.what) + "已损坏，" + outcome);
        const std::string log = tarvintel_test::read_file(today_log_path());
        // The store's path followed by a space must appear exactly once in the log, so the damage
        // is logged once.
        EXPECT_EQ(count(log, (dir / store.file).string() + " "), 1u) << log;
        EXPECT_NE(
            log.find("[WARN] " + std::string(store.what) + " " + (dir / store.file).string() + " 已损坏（解析失败: "),
            std::string::npos)
            << log;
        EXPECT_NE(log.find(outcome), std::string::npos) << log;

        // The second load finds no file at the store's name, so there is no notice: the user is
        // told only the first time.
        EXPECT_EQ(store.load(dir), std::nullopt) << "told again";
    }
}
