/*
 * Tests the application log. format_log_line renders one entry at UTC+8 with its level and an
 * escaped message, log_file_name names the day's file, and app_log appends entries to today's file
 * in the logs folder under the data folder. read_log_tail returns the last lines of a named file
 * in that folder, list_log_files lists its log names and clear_logs deletes them. Each test works
 * under the data_dir of its own PrivateHome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "base/clock_utc8.h"
#include "store/app_log.h"
#include "test_env.h"

using namespace tarvintel_core;
using tarvintel_test::PrivateHome;
using tarvintel_test::read_file;
using tarvintel_test::write_file;
namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(LogLine, DateAndTimeAtUtcPlus8) {
    // 1765641600 falls 57600 s (16 h) into a UTC day, which is midnight at UTC+8, so one second
    // earlier moves both the line and the file name back a day. The value -1 shows the time rounds
    // down, not toward zero, and the last cases check leap-day and century arithmetic.
    struct Case {
        int64_t t;
        LogLevel level;
        const char* line;
        const char* file;
    } cases[] = {
        {1765641600, LogLevel::Info, "2025-12-14 00:00:00 [INFO] m", "tarvintel_20251214.log"},
        {1765641599, LogLevel::Warn, "2025-12-13 23:59:59 [WARN] m", "tarvintel_20251213.log"},
        {1765674461, LogLevel::Error, "2025-12-14 09:07:41 [ERROR] m", "tarvintel_20251214.log"},
        {0, LogLevel::Info, "1970-01-01 08:00:00 [INFO] m", "tarvintel_19700101.log"},
        {-1, LogLevel::Info, "1970-01-01 07:59:59 [INFO] m", "tarvintel_19700101.log"},
        {1709168523, LogLevel::Info, "2024-02-29 09:02:03 [INFO] m", "tarvintel_20240229.log"},
        {951825600, LogLevel::Info, "2000-02-29 20:00:00 [INFO] m", "tarvintel_20000229.log"},
        {946655999, LogLevel::Info, "1999-12-31 23:59:59 [INFO] m", "tarvintel_19991231.log"},
        {4107542400 - 86400, LogLevel::Info, "2100-02-28 08:00:00 [INFO] m", "tarvintel_21000228.log"},
        {4107542400, LogLevel::Info, "2100-03-01 08:00:00 [INFO] m", "tarvintel_21000301.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(format_log_line(c.t, c.level, "m"), c.line);
        EXPECT_EQ(log_file_name(c.t), c.file);
    }
    // Braces, percent signs and a backslash pass through unchanged, so the message is never used
    // as a format string and a plain backslash is not escaped.
    EXPECT_EQ(format_log_line(0, LogLevel::Info, "b {} %s \\n"), "1970-01-01 08:00:00 [INFO] b {} %s \\n");
    // stamp_utc8 gives the same UTC+8 moment as digits only: the date, an underscore, then the
    // time.
    EXPECT_EQ(stamp_utc8(1765674461), "20251214_090741");
}

// One entry is one line, whatever the message holds.
TEST(LogLine, ControlCharactersOfTheMessageAreEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"first\nsecond", "first\\nsecond"},
        {"a\r\nb\rc", "a\\r\\nb\\rc"},
        {"col\tcol", "col\\tcol"},
        {"nul\0bell\a esc\x1B[31m del\x7F"s, "nul\\x00bell\\x07 esc\\x1B[31m del\\x7F"},
        {"next\xC2\x85line\xE2\x80\xA8sep\xE2\x80\xA9para", "next\\u0085line\\u2028sep\\u2029para"},
        {"断开失败：error: no such device · ©", "断开失败：error: no such device · ©"},
        {"cut\xC2", "cut\xC2"},
    };
    for (const auto& [message, written] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(format_log_line(0, LogLevel::Warn, message), "1970-01-01 08:00:00 [WARN] " + written);
    }
}

TEST(AppLog, AppendsToTodaysFileAndRecreatesTheFolder) {
    PrivateHome home;
    app_log(LogLevel::Info, "设备刷新完成，无已连接设备");
    // Removing the logs folder after one entry shows that app_log recreates the folder instead of
    // failing.
    fs::remove_all(home.data_dir() / "logs");
    app_log(LogLevel::Warn, "first\nsecond");
    const fs::path today = today_log_path();
    EXPECT_EQ(today.parent_path(), home.data_dir() / "logs");
    const std::string content = read_file(today);
    // Only the second entry is expected, since the first was removed with the folder, and its line
    // break must appear escaped.
    const std::regex shape(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[WARN\] first\\nsecond\n)");
    EXPECT_TRUE(std::regex_match(content, shape)) << content;
}

TEST(AppLog, AMessageWithLineBreaksIsOneLineOfTheFile) {
    PrivateHome home;
    // The message embeds what looks like a second log entry; escaping keeps it inside the first
    // line, so the file holds exactly two lines.
    app_log(LogLevel::Error, "adb: error\n2025-01-01 00:00:00 [INFO] forged\rand more");
    app_log(LogLevel::Info, "next");
    const auto lines = read_log_tail(today_log_path().filename().string(), 10);
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_TRUE(lines->at(0).ends_with("[ERROR] adb: error\\n2025-01-01 00:00:00 [INFO] forged\\rand more"))
        << lines->at(0);
    EXPECT_TRUE(lines->at(1).ends_with("[INFO] next")) << lines->at(1);
}

TEST(AppLog, LinesFromEightThreadsStayWhole) {
    PrivateHome home;
    constexpr int kThreads = 8;
    // 8 threads × 400 lines give 3200 entries of over 300 bytes each, so interleaved writes would
    // show up as split or mixed lines.
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                app_log(LogLevel::Info, "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                            std::string(300, static_cast<char>('a' + t)));
        });
    for (std::thread& thread : threads) thread.join();

    std::set<std::string> seen;
    const std::regex head(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[INFO\] thread (\d) line (\d+) )");
    size_t count = 0;
    // Every log file is read, in case the run crosses midnight at UTC+8 and its entries span two
    // files.
    for (const std::string& name : list_log_files()) {
        Result<std::vector<std::string>> lines = read_log_tail(name, 1000000);
        ASSERT_TRUE(lines.ok());
        for (const std::string& l : *lines) {
            std::smatch m;
            // match_continuous anchors the header at the start of the line, so a line that begins
            // mid-entry fails.
            ASSERT_TRUE(std::regex_search(l, m, head, std::regex_constants::match_continuous)) << l.substr(0, 80);
            const int thread = std::stoi(m[1].str());
            // The rest must be exactly 300 copies of the thread's own letter; any fragment of
            // another thread's line would break it.
            EXPECT_EQ(m.suffix().str(), std::string(300, static_cast<char>('a' + thread)));
            seen.insert(m[1].str() + ":" + m[2].str());
            ++count;
        }
    }
    EXPECT_EQ(count, size_t{kThreads * kLines});
    // The set catches duplicates: count alone could match even if one line were written twice and
    // another lost.
    EXPECT_EQ(seen.size(), size_t{kThreads * kLines});
}

TEST(ReadLogTail, Lines) {
    // max keeps that many lines from the end. A trailing \r is dropped, text without a final line
    // feed still ends a line, and invalid bytes become U+FFFD.
    struct Case {
        const char* name;
        std::string content;
        size_t max;
        std::vector<std::string> lines;
    } cases[] = {
        {"three lines, max 3", "a\nb\nc\n", 3, {"a", "b", "c"}},
        {"three lines, max 2", "a\nb\nc\n", 2, {"b", "c"}},
        {"no final line feed", "a\nb\nc", 2, {"b", "c"}},
        {"carriage returns", "a\r\nb\r\n", 5, {"a", "b"}},
        {"max 0", "a\n", 0, {}},
        {"empty file", "", 3, {}},
        {"invalid UTF-8", "a\xFF\n", 1, {"a\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateHome home;
        write_file(home.data_dir() / "logs" / "tarvintel_20251214.log", c.content);
        Result<std::vector<std::string>> lines = read_log_tail("tarvintel_20251214.log", c.max);
        ASSERT_TRUE(lines.ok());
        EXPECT_EQ(*lines, c.lines);
    }
}

TEST(ReadLogTail, LargeFileGivesTheLastLinesWhole) {
    PrivateHome home;
    std::string content;
    // With 20000 numbered lines, asking for the last 2000 must give numbers 18000 through 19999,
    // so the cut falls exactly at a line start.
    for (int i = 0; i < 20000; ++i) content += "line number " + std::to_string(i) + "\n";
    write_file(home.data_dir() / "logs" / "tarvintel_20251214.log", content);
    Result<std::vector<std::string>> lines = read_log_tail("tarvintel_20251214.log", 2000);
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 2000u);
    EXPECT_EQ(lines->front(), "line number 18000");
    EXPECT_EQ(lines->back(), "line number 19999");
}

TEST(ReadLogTail, ReadsOnlyRegularFilesOfTheLogFolder) {
    PrivateHome home;
    const fs::path logs = home.data_dir() / "logs";
    write_file(logs / "tarvintel_1.log", "inside\n");
    write_file(home.data_dir() / "tarvintel_1.log", "outside\n");
    write_file(home.data_dir() / "secret", "secret\n");
    fs::create_directories(logs / "folder");
    fs::create_symlink(home.data_dir() / "secret", logs / "link.log");

    // Only the final name counts, so the ../ parts and the x folder do not leave the logs folder,
    // and the file inside it is read.
    Result<std::vector<std::string>> nested = read_log_tail("../../x/tarvintel_1.log", 10);
    ASSERT_TRUE(nested.ok());
    EXPECT_EQ(*nested, std::vector<std::string>{"inside"});

    // An empty or dot name, a trailing slash, a folder, a link and a missing file are all refused
    // with Io, so the link cannot expose the file outside the folder.
    for (const char* bad : {"", ".", "..", "../", "a/..", "x/", "folder", "link.log", "missing.log"}) {
        SCOPED_TRACE(bad);
        Result<std::vector<std::string>> refused = read_log_tail(bad, 10);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind(), CoreError::Kind::Io);
    }
}

TEST(ListLogFiles, OnlyLogNamesInByteOrder) {
    PrivateHome home;
    EXPECT_TRUE(list_log_files().empty());
    for (const char* name : {"tarvintel_20251214.log", "tarvintel_20251201.log", "Tarvintel_20251130.log",
                             "tarvintel_20251214.log.bak", "other.log"})
        write_file(home.data_dir() / "logs" / name, "x\n");
    // The capitalised name, the .bak suffix and the other prefix are left out, and the remaining
    // names come back sorted by bytes.
    EXPECT_EQ(list_log_files(), (std::vector<std::string>{"tarvintel_20251201.log", "tarvintel_20251214.log"}));
}

TEST(ClearLogs, DeletesOnlyLogFiles) {
    PrivateHome home;
    // A missing logs folder counts as nothing to clear, not as an error.
    EXPECT_TRUE(clear_logs().ok());  // no folder
    const fs::path logs = home.data_dir() / "logs";
    write_file(logs / "tarvintel_20251214.log", "x\n");
    write_file(logs / "tarvintel_20251215.log", "x\n");
    write_file(logs / "notes.txt", "keep");
    ASSERT_TRUE(clear_logs().ok());
    EXPECT_TRUE(list_log_files().empty());
    EXPECT_TRUE(fs::exists(logs / "notes.txt"));

    // A folder with a log name matches but cannot be removed as a file, so clear_logs fails with
    // Io.
    fs::create_directories(logs / "tarvintel_folder.log");  // cannot be deleted as a file
    const Result<void> failed = clear_logs();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind(), CoreError::Kind::Io);
}

TEST(ClearLogs, AFileNamedLogsIsNoFolder) {
    PrivateHome home;
    // A file where the logs folder belongs is treated as holding no logs, not as an error.
    write_file(home.data_dir() / "logs", "x");
    EXPECT_TRUE(clear_logs().ok());
    EXPECT_TRUE(list_log_files().empty());
}
