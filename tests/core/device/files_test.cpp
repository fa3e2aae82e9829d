/*
 * Tests the remote file helpers: parsing ls -l style listings into FileEntry records, sorting
 * entries for display, quoting names for a POSIX shell, walking and joining remote paths, and
 * formatting byte counts. Listing tests feed single lines and captured toybox and month-date
 * outputs. The sort test compares sort_entries with a plain stable sort built on
 * unicode::to_lower. The quoting test runs /bin/sh through run_with_timeout and compares what
 * printf gives back with the name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/unicode.h"
#include "device/files.h"
#include "device_fixtures.h"
#include "process/runner.h"

using namespace tarvintel_core;
using files::FileEntry;

namespace {

// Returns a pointer into entries, or nullptr; callers dereference it unchecked, so every name they
// look up must be present.
const FileEntry* find(const std::vector<FileEntry>& entries, const std::string& name) {
    for (const auto& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

// Only name and the directory flag are set; every other field keeps its default.
FileEntry entry(std::string name, bool dir) {
    FileEntry e;
    e.name = std::move(name);
    e.is_dir = dir;
    return e;
}

}  // namespace

TEST(ParseLsOutput, ReadsTheEdgeCaseLines) {
    struct Case {
        const char* line;
        std::optional<FileEntry> expected;
    } cases[] = {
        {"drwxrwx--x 4 system sdcard_rw 4096 2023-05-01 12:30 Android",
         FileEntry{"Android", "drwxrwx--x", "system", "sdcard_rw", 4096, "2023-05-01 12:30", std::nullopt, true,
                   false}},
        {"lrwxrwxrwx 1 root root 21 2023-05-01 12:30 sdcard -> /storage/self/primary",
         FileEntry{"sdcard", "lrwxrwxrwx", "root", "root", 21, "2023-05-01 12:30", "/storage/self/primary", false,
                   true}},
        {"-rw-r--r-- 1 root root 1234 Jan  5 2021 my file.txt",
         FileEntry{"my file.txt", "-rw-r--r--", "root", "root", 1234, "Jan  5 2021", std::nullopt, false, false}},
        {"-rw-r--r-- 1 root root +77 2023-05-01 12:30  two  blanks  ",
         FileEntry{"two  blanks", "-rw-r--r--", "root", "root", 77, "2023-05-01 12:30", std::nullopt, false, false}},
        {"-rw-r--r-- 1 root root x12 2023-05-01 12:30 odd",
         FileEntry{"odd", "-rw-r--r--", "root", "root", 0, "2023-05-01 12:30", std::nullopt, false, false}},
        {"-rw-r--r-- 1 root root 99999999999999999999 2023-05-01 12:30 huge",
         FileEntry{"huge", "-rw-r--r--", "root", "root", 0, "2023-05-01 12:30", std::nullopt, false, false}},
        {"lrwxrwxrwx 1 root root 0 2023-05-01 12:30 dangling ->  \u00A0x",
         FileEntry{"dangling", "lrwxrwxrwx", "root", "root", 0, "2023-05-01 12:30", "x", false, true}},
        {"-rw-r--r-- 1 root root 1 jan  5 2021 lower.txt", std::nullopt},
        {"total 48", std::nullopt},
        {"crw-rw-rw- 1 root root 1, 3 2023-05-01 12:30 null", std::nullopt},
        {"-rw-r--r-- 1 root root 1 2023-05-01 12:30", std::nullopt},  // no name column
        {"-rw-r--r-- 1 root root 1 Jan 5 2021", std::nullopt},        // month layout, no name
        {"-rw-r--r 1 root root 1 2023-05-01 12:30 short-perms", std::nullopt},
        {"xrw-r--r-- 1 root root 1 2023-05-01 12:30 bad-type", std::nullopt},
        {"-rw-r--r-- 1 root root 1 2023-5-01 12:30 bad-date", std::nullopt},
        {"   \t  ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entries = files::parse_ls_output(c.line);
        // No expected entry means the line must produce nothing.
        if (!c.expected) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0], *c.expected);
    }
}

// Toybox "ls -la /" of a device: links, a socket, a fifo, device nodes, an
// unreadable size, a permission error line.
TEST(ParseLsOutput, ReadsAToyboxRootListing) {
    const auto entries = files::parse_ls_output(device_fixture("ls_toybox_root.txt"));
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{".", "..", "acct", "apex", "bin", "bugreports", "cache", "config", "d", "data",
                                        "dev", "sdcard", "storage", "adbd", "fifo", "init",
                                        "Screen Recording 2024-03-17.mp4", "broken-size.bin"}));
    EXPECT_TRUE(find(entries, "..")->is_dir);
    EXPECT_EQ(find(entries, "bugreports")->link_target, "/data/user_de/0/com.android.shell/files/bugreports");
    // sdcard is a link, so it is not a directory: is_dir follows the type character only.
    EXPECT_FALSE(find(entries, "sdcard")->is_dir);
    EXPECT_EQ(find(entries, "adbd")->permissions, "srw-rw----");
    EXPECT_EQ(find(entries, "Screen Recording 2024-03-17.mp4")->owner, "u0_a123");
    EXPECT_EQ(find(entries, "Screen Recording 2024-03-17.mp4")->group, "u0_a123_cache");
    // An unreadable size gives 0 rather than dropping the entry.
    EXPECT_EQ(find(entries, "broken-size.bin")->size, 0u);
    EXPECT_EQ(find(entries, "init")->size, 1375496u);
}

// Month-name dates with CRLF line ends, a toolbox line without link count
// (not a layout this reader knows), a lower-case month and a non-ASCII name.
TEST(ParseLsOutput, ReadsAMonthNameListing) {
    const auto entries = files::parse_ls_output(device_fixture("ls_month_dates.txt"));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"my file.txt", "DCIM", "old", "日本語 ファイル.sh"}));
    // The date keeps the spacing of the listing's columns.
    EXPECT_EQ(entries[0].modified, "Jan  5  2021");
    EXPECT_EQ(entries[1].modified, "Dec 31 23:59");
    // A link target may hold a space.
    EXPECT_EQ(entries[2].link_target, "new dir");
    EXPECT_EQ(entries[2].modified, "Feb 29  2020");
}

TEST(SortEntries, FoldersFirstThenLowerCasedNameThenName) {
    // Directories come first. "A" and "a" tie once lower-cased and are then ordered by raw bytes,
    // so "A" goes first. The link counts as a file. The accented names sort last because their
    // UTF-8 lead bytes lie above ASCII.
    std::vector<FileEntry> entries = {entry("b.txt", false),  entry("Zeta", true), entry("A.txt", false),
                                      entry("alpha", true),   entry("a", false),   entry("A", false),
                                      entry("..", true),      entry("1dir", true), entry(".", true),
                                      entry("Éclair", false), entry("ézé", false), entry("link", false)};
    entries.back().is_link = true;
    files::sort_entries(entries);
    EXPECT_EQ(names(entries), (std::vector<std::string>{".", "..", "1dir", "alpha", "Zeta", "A", "a", "A.txt", "b.txt",
                                                        "link", "Éclair", "ézé"}));
}

// The sort compares packed prefixes of the lower-cased names before whole
// names; it must order exactly as the plain rule does, at the prefix edges
// (8 and 16 bytes), with NUL and high bytes, and where lower-casing changes
// the length.
TEST(SortEntries, MatchesThePlainRuleOnPrefixEdges) {
    const std::string names[] = {"",
                                 "a",
                                 "A",
                                 "abcdefgh",
                                 "ABCDEFGH",
                                 "abcdefg",
                                 "abcdefghi",
                                 "abcdefgh\x01",
                                 std::string("abcdefgh\0", 9),
                                 std::string("ab\0", 3),
                                 "ab",
                                 "abcdefghijklmnop",
                                 "abcdefghijklmnoP",
                                 "abcdefghijklmnopq",
                                 "ABCDEFGHIJKLMNOPQ",
                                 "abcdefghijklmnop\x7f",
                                 "abcdefghijklmno\xc3\x89",
                                 "\xff",
                                 "\xfe\xff",
                                 "z",
                                 "\xc3\x89"
                                 "clair",
                                 "\xc3\xa9"
                                 "clair",
                                 "stra\xc3\x9f"
                                 "e",
                                 "STRASSE",
                                 "\xc4\xb0stanbul",
                                 "istanbul",
                                 "\xce\xa3\xce\x91\xce\xa3",
                                 "\xcf\x83\xce\xb1\xcf\x82",
                                 "Folder 10",
                                 "Folder 9",
                                 "IMG_2024000017.jpg",
                                 "IMG_2024000017.JPG",
                                 "img_2024000017.jpg"};
    std::vector<FileEntry> entries;
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : names) {
            // The directory flag depends on name length and pass, so the two copies of a name can
            // differ in kind and both kinds occur at every length.
            FileEntry e = entry(name, (name.size() + static_cast<size_t>(pass)) % 3 == 0);
            e.owner = "pass" + std::to_string(pass);  // tells equal names apart: the sort is stable
            entries.push_back(std::move(e));
        }
    }
    // The expected order comes from std::stable_sort on the same input order; comparing whole
    // entries, owner included, checks that sort_entries is stable too.
    std::vector<FileEntry> expected = entries;
    std::stable_sort(expected.begin(), expected.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        const std::string lower_a = unicode::to_lower(a.name), lower_b = unicode::to_lower(b.name);
        if (lower_a != lower_b) return lower_a < lower_b;
        return a.name < b.name;
    });
    files::sort_entries(entries);
    EXPECT_EQ(entries, expected);
}

TEST(ShellQuote, QuotesForAPosixShell) {
    // A quote inside ends the quoted run, adds an escaped quote and reopens it; an empty name
    // becomes '' so it survives as an argument.
    EXPECT_EQ(files::shell_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(files::shell_quote(""), "''");
    const std::string names[] = {"plain",         "with space",  "it's",     "''",    "$HOME",
                                 "`id`",          "$(reboot)",   "a\nb\n",   "-rf",   "--help",
                                 "semi;colon|&>", "back\\slash", "\"dq\"",   "*?[x]", "tab\there",
                                 "名字 ファイル", "~user",       "!history", "",      " lead"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // printf %s writes its argument exactly, with no newline added, so the output must match
        // byte for byte, trailing newlines and leading dashes included.
        auto run =
            run_with_timeout("/bin/sh", {"-c", "printf %s " + files::shell_quote(name)}, std::chrono::seconds(10));
        ASSERT_TRUE(run.ok());
        EXPECT_EQ(run->exit_code, 0);
        EXPECT_EQ(run->out, name);
    }
}

TEST(RemotePaths, BreadcrumbsParentAndJoin) {
    using files::Breadcrumb;
    // The root crumb always comes first, empty segments from doubled or trailing slashes are
    // dropped, each crumb carries the path up to it, and a relative path reads as if rooted.
    EXPECT_EQ(files::breadcrumbs("/sdcard//Download/"),
              (std::vector<Breadcrumb>{{"/", "/"}, {"sdcard", "/sdcard"}, {"Download", "/sdcard/Download"}}));
    EXPECT_EQ(files::breadcrumbs("sdcard/a"), files::breadcrumbs("/sdcard/a"));
    EXPECT_EQ(files::breadcrumbs("/"), (std::vector<Breadcrumb>{{"/", "/"}}));
    EXPECT_EQ(files::breadcrumbs(""), (std::vector<Breadcrumb>{{"/", "/"}}));

    struct Case {
        const char *in, *out;
    } parents[] = {{"/sdcard/Download", "/sdcard"},
                   {"/sdcard/", "/"},
                   {"/", "/"},
                   {"", "/"},
                   {"sdcard", "/"},
                   {"a/b", "a"},
                   {"/a/b//", "/a"},
                   {"///", "/"}};
    for (const auto& c : parents) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(files::parent_dir(c.in), c.out);
    }
    struct Join {
        const char *folder, *name, *out;
    } joins[] = {{"/", "sdcard", "/sdcard"},
                 {"/sdcard/", "/Download", "/sdcard/Download"},
                 {"", "", "/"},
                 {"/sdcard", "/", "/sdcard"},
                 {"", "x", "/x"},
                 {"/a", "b c", "/a/b c"},
                 {"/a", "..", "/a/.."}};
    for (const auto& c : joins) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(files::join_path(c.folder, c.name), c.out);
    }
}

TEST(FormatSize, StepsThroughTheUnits) {
    struct Case {
        uint64_t n;
        const char* text;
    } cases[] = {{0, "0 B"},
                 {512, "512 B"},
                 {1023, "1023 B"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {1048575, "1024.0 KB"},
                 {1048576, "1.0 MB"},
                 {1099511627776ull, "1.0 TB"},
                 {1280, "1.2 KB"},  // 1.25 is exact: ties go to even
                 {UINT64_MAX, "16777216.0 TB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(files::format_size(c.n), c.text);
    }
}
