/*
 * Checks the process-list helpers. column_kind classifies ps header words, and parse_ps_output
 * maps each row onto a ProcessEntry by the header's column positions. parse_meminfo reads
 * /proc/meminfo into MemInfo, and sort_processes and filter_processes order and narrow a parsed
 * list. Toybox fixtures cover real ps layouts and inline text covers the edge cases. Expected
 * entries are written as {pid, user, name, rss_kb, vsz_kb, cpu} and compared whole.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device/processes.h"
#include "device_fixtures.h"

using namespace tarvintel_core;
using processes::ProcessEntry;
using processes::ProcessSortKey;
using processes::PsColumn;

namespace {

// Reduces entries to their pids so an order can be checked in one assertion.
std::vector<uint32_t> pids(const std::vector<ProcessEntry>& entries) {
    std::vector<uint32_t> out;
    for (const auto& e : entries) out.push_back(e.pid);
    return out;
}

// Builds an entry with only the fields that sorting and filtering read; user and vsz keep their
// defaults.
ProcessEntry proc(uint32_t pid, std::string name, std::optional<uint64_t> rss = {}, std::optional<float> cpu = {}) {
    ProcessEntry e;
    e.pid = pid;
    e.name = std::move(name);
    e.rss_kb = rss;
    e.cpu = cpu;
    return e;
}

}  // namespace

TEST(ColumnKind, NamesTheKnownHeaderWords) {
    // Matching ignores case, '%' signs and surrounding blanks, so "%%cpu" and " CPU " are Cpu
    // while a bare "%" is Other. NAME, ARGS and CMD all mean Name. Near words such as COMMAND,
    // VSIZE or PPID are not recognised.
    struct Case {
        const char* word;
        PsColumn kind;
    } cases[] = {{"PID", PsColumn::Pid},       {"pid", PsColumn::Pid},     {"USER", PsColumn::User},
                 {"NAME", PsColumn::Name},     {"ARGS", PsColumn::Name},   {"CMD", PsColumn::Name},
                 {"RSS", PsColumn::Rss},       {"VSZ", PsColumn::Vsz},     {"%CPU", PsColumn::Cpu},
                 {"%%cpu", PsColumn::Cpu},     {" CPU ", PsColumn::Cpu},   {"%", PsColumn::Other},
                 {"COMMAND", PsColumn::Other}, {"VSIZE", PsColumn::Other}, {"PPID", PsColumn::Other},
                 {"S", PsColumn::Other},       {"", PsColumn::Other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(processes::column_kind(c.word), c.kind);
    }
}

// "ps -A -o PID,USER,RSS,VSZ,NAME" on toybox: kernel threads, a "-" RSS, a
// row with a non-numeric PID and a truncated row.
TEST(ParsePsOutput, ReadsTheExplicitColumnLayout) {
    // Rows with a non-numeric PID and rows cut short are dropped, which is why only nine pids
    // remain.
    const auto entries = processes::parse_ps_output(device_fixture("ps_toybox_columns.txt"));
    EXPECT_EQ(pids(entries), (std::vector<uint32_t>{1, 2, 512, 812, 904, 1502, 1777, 2188, 4012}));
    EXPECT_EQ(entries[3], (ProcessEntry{812, "u0_a55", "com.example.app", 640, 980, std::nullopt}));
    EXPECT_EQ(entries[1].name, "[kthreadd]");
    EXPECT_EQ(entries[7].name, "com.google.android.gms:snet");
    // A "-" in RSS or VSZ leaves the size unset rather than zero.
    EXPECT_FALSE(entries[7].rss_kb);
    EXPECT_FALSE(entries[7].vsz_kb);
}

// Plain "ps -A" (toybox): PPID, WCHAN, ADDR and S ignored; the name is the
// rest of the line, blanks included.
TEST(ParsePsOutput, ReadsThePlainLayout) {
    const auto entries = processes::parse_ps_output(device_fixture("ps_toybox_plain.txt"));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[2], (ProcessEntry{812, "u0_a55", "com.example.app", 640, 980, std::nullopt}));
    // The name runs to the end of the line, so its inner blank is kept.
    EXPECT_EQ(entries[5].name, "media.codec hw/android.hardware.media.omx@1.0-service");
    EXPECT_EQ(entries[6].name, "ps");
}

TEST(ParsePsOutput, HeaderAndRowEdgeCases) {
    // When NAME is followed by another known column it takes one word, so in "7 a b 9" the "b"
    // lands under RSS, which stays unset without dropping the row. A header without both PID and
    // NAME yields nothing. A leading '+' is accepted. A bare '+' or a value of 2^64 leaves that
    // field unset. A PID above 32 bits drops the whole row.
    struct Case {
        const char* label;
        const char* text;
        std::vector<ProcessEntry> expected;
    } cases[] = {
        {"name before further known columns is one word",
         "PID NAME RSS\n7 a b 9\n7 one 12\n",
         {{7, std::nullopt, "a", std::nullopt, std::nullopt, std::nullopt},
          {7, std::nullopt, "one", 12, std::nullopt, std::nullopt}}},
        {"no NAME column", "PID USER TIME COMMAND\n1 root 0:01 init\n", {}},
        {"no PID column", "USER NAME\nroot init\n", {}},
        {"no known column", "A B C\n1 2 3\n", {}},
        {"empty text", "", {}},
        {"blank lines before the header",
         "\n  \r\n\t\nPID NAME\n\n5 x\n",
         {{5, std::nullopt, "x", std::nullopt, std::nullopt, std::nullopt}}},
        {"%CPU column",
         "PID %CPU NAME\n3 12.5 top\n4 % odd\n",
         {{3, std::nullopt, "top", std::nullopt, std::nullopt, 12.5f},
          {4, std::nullopt, "odd", std::nullopt, std::nullopt, std::nullopt}}},
        {"columns after the last known one are not needed",
         "PID NAME S TIME\n9 init\n",
         {{9, std::nullopt, "init", std::nullopt, std::nullopt, std::nullopt}}},
        {"last USER column wins",
         "USER PID USER NAME\na 1 b n\n",
         {{1, "b", "n", std::nullopt, std::nullopt, std::nullopt}}},
        {"signs and overflow",
         "PID RSS VSZ NAME\n+8 + 18446744073709551616 n\n4294967296 1 1 big\n",
         {{8, std::nullopt, "n", std::nullopt, std::nullopt, std::nullopt}}},
        {"CRLF lines", "PID NAME\r\n6 sh\r\n", {{6, std::nullopt, "sh", std::nullopt, std::nullopt, std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(processes::parse_ps_output(c.text), c.expected);
    }
}

TEST(ParseMeminfo, ReadsTheKnownLines) {
    const auto info = processes::parse_meminfo(device_fixture("meminfo_modern.txt"));
    // Values stay in kB as printed, unlike parse_meminfo_kb, which scales to bytes.
    EXPECT_EQ(info, (processes::MemInfo{2048000, 204800, 1024000, 65536, 819200, 1048572, 948572}));
    const auto old = processes::parse_meminfo(device_fixture("meminfo_no_available.txt"));
    // A missing MemAvailable stays zero here; the free + buffers + cached fallback happens in
    // PerfHistory.
    EXPECT_EQ(old.mem_available, 0u);
    EXPECT_EQ(old.mem_free, 38260u);
    // A key with no value or a non-numeric value reads as zero, a line without a colon is ignored,
    // and a repeated key keeps its last value.
    const auto odd =
        processes::parse_meminfo("MemFree:\nMemTotal: abc kB\nCached 12 kB\nBuffers: 5 kB\nBuffers: 6 kB\n");
    EXPECT_EQ(odd, (processes::MemInfo{0, 0, 0, 6, 0, 0, 0}));
}

TEST(SortProcesses, OrdersByEachKey) {
    const std::vector<ProcessEntry> list = {proc(30, "beta", 100, 1.5f), proc(10, "Alpha", std::nullopt, std::nan("")),
                                            proc(20, "alpha", 100, 7.0f), proc(5, "Ärger", 0, std::nullopt),
                                            proc(40, "zulu", 300, 7.0f)};
    // Pid sorts ascending, and an unknown key value falls back to that order. Rss and Cpu sort
    // descending with ties in pid order: 20 comes before 30, both at 100. An unset size, or a cpu
    // that is unset or NaN, goes last, with pid order among them.
    struct Case {
        ProcessSortKey key;
        std::vector<uint32_t> order;
    } cases[] = {
        {ProcessSortKey::Pid, {5, 10, 20, 30, 40}},
        {ProcessSortKey::Name, {10, 20, 30, 40, 5}},
        {ProcessSortKey::Rss, {40, 20, 30, 5, 10}},
        {ProcessSortKey::Cpu, {20, 40, 30, 5, 10}},
        {static_cast<ProcessSortKey>(9), {5, 10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        auto sorted = list;
        processes::sort_processes(sorted, c.key);
        EXPECT_EQ(pids(sorted), c.order);
    }
    // With no cpu values at all, the Cpu sort ends in pid order.
    auto no_cpu = std::vector<ProcessEntry>{proc(3, "c"), proc(1, "a"), proc(2, "b")};
    processes::sort_processes(no_cpu, ProcessSortKey::Cpu);
    EXPECT_EQ(pids(no_cpu), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(FilterProcesses, MatchesPidOrLowerCasedName) {
    const std::vector<ProcessEntry> list = {proc(12, "init"), proc(812, "com.example.app"),
                                            proc(1502, "com.android.systemui"), proc(3, "worker12"), proc(4, "ΟΔΟΣ")};
    // The query is trimmed, including Unicode blanks such as U+3000, and case-folded on both
    // sides, Greek included. An entry matches when the query appears in its pid's digits or its
    // name: "12" finds pid 12, pid 812 and "worker12", but not 1502. An empty query keeps every
    // entry in order.
    struct Case {
        const char* filter;
        std::vector<uint32_t> pids;
    } cases[] = {{"12", {12, 812, 3}},
                 {"  SystemUI \t", {1502}},
                 {"\u3000", {12, 812, 1502, 3, 4}},
                 {"", {12, 812, 1502, 3, 4}},
                 {"οδος", {4}},
                 {"ΟΔΟΣ", {4}},
                 {"root", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(pids(processes::filter_processes(list, c.filter)), c.pids);
    }
}
