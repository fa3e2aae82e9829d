/*
 * Tests how terminal output is shown. classify_line marks echo, rule and plain lines, and
 * accept_completion swaps the last word of the input for a suggestion. OutputModel turns
 * OutputSnapshots into rows: a hint row while empty, the partial line as the last row, inserts and
 * removals at the ends while the same tab grows, and a reset when the clear count or the tab key
 * changes. Rows longer than kMaxRowChars are cut without splitting a UTF-16 surrogate pair. The
 * last test feeds one model only the new lines, via position_for and snapshot_of, and checks it
 * shows the same rows as a model fed every held line.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

#include "pages/terminal/completion_text.h"
#include "pages/terminal/output_line.h"
#include "pages/terminal/output_model.h"
#include "pages/terminal/terminal_tab.h"
#include "terminal/buffer.h"

using tarvintel_ui::pages::terminal::accept_completion;
using tarvintel_ui::pages::terminal::classify_line;
using tarvintel_ui::pages::terminal::LineKind;
using tarvintel_ui::pages::terminal::OutputModel;
using tarvintel_ui::pages::terminal::OutputSnapshot;
using tarvintel_ui::pages::terminal::snapshot_of;

namespace {

// n of zero or less yields an empty string.
std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(OutputLine, EchoAndRuleLinesAreRecognised) {
    struct Case {
        std::string line;
        LineKind kind;
    };
    // The cases pin the rules: an echo needs the prompt followed by a space, and a rule needs at
    // least ten box-drawing characters and nothing else, so nine of them or a trailing space fall
    // back to Default.
    const Case cases[] = {
        {"❯ ls", LineKind::Echo},
        {"❯ ", LineKind::Echo},
        {"❯", LineKind::Default},
        {"❯ls", LineKind::Default},
        {repeat("─", 10), LineKind::Rule},
        {repeat("─", 40), LineKind::Rule},
        {repeat("─", 9), LineKind::Default},
        {repeat("─", 10) + " ", LineKind::Default},
        {"", LineKind::Default},
        {"plain", LineKind::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(classify_line(c.line), c.kind);
    }
}

TEST(CompletionText, SuggestionReplacesTheLastWord) {
    struct Case {
        const char* line;
        const char* word;
        const char* result;
    };
    // The word after the last whitespace (ideographic space, tab and no-break space count) is
    // replaced and a space appended; on an empty line or after trailing space the suggestion is
    // simply appended.
    const Case cases[] = {
        {"adb inst", "install", "adb install "},
        {"ad", "adb", "adb "},
        {"adb ", "devices", "adb devices "},
        {"", "adb", "adb "},
        {"adb\u3000ins", "install", "adb\u3000install "},
        {"git\tco", "commit", "git\tcommit "},
        {"a\u00A0b", "c", "a\u00A0c "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(accept_completion(c.line, c.word), c.result);
    }
}

// Lines read "line from" through "line to", so to < from gives none, as in (0, 0, -1); first is
// the absolute number of the first held line and clears the clear count.
OutputSnapshot snapshot(uint64_t first, int from, int to, std::string partial = {}, uint64_t clears = 0) {
    OutputSnapshot s;
    s.clear_count = clears;
    s.first_line = first;
    for (int i = from; i <= to; ++i) s.lines.push_back("line " + std::to_string(i));
    s.partial_line = std::move(partial);
    return s;
}

std::vector<QString> texts(const OutputModel& model) {
    std::vector<QString> out;
    for (int row = 0; row < model.rowCount(); ++row) out.push_back(model.row_text(row));
    return out;
}

}  // namespace

TEST(OutputModel, ShowsTheHintThenLinesAndThePartialLine) {
    OutputModel model;
    EXPECT_EQ(texts(model), std::vector<QString>{"输入命令并回车执行"});
    EXPECT_EQ(model.row_kind(0), LineKind::Hint);
    int tab = 0;

    // A snapshot holding only a partial line gives one Partial row instead of the hint.
    model.show(&tab, snapshot(0, 0, -1, "$ "));
    EXPECT_EQ(texts(model), std::vector<QString>{"$ "});
    EXPECT_EQ(model.row_kind(0), LineKind::Partial);

    OutputSnapshot with_empty = snapshot(0, 1, 1, "❯ partial");
    // The empty line first yields three rows; it displays as a single space, while the partial
    // line stays last.
    with_empty.lines.insert(with_empty.lines.begin(), "");
    model.show(&tab, with_empty);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), " ");
    EXPECT_EQ(model.row_kind(2), LineKind::Partial);
}

TEST(OutputModel, GrowsAtTheEndsWithoutResetting) {
    OutputModel model;
    int tab = 0;
    model.show(&tab, snapshot(0, 0, 4999));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Three new lines push the three oldest out of the 5000.
    model.show(&tab, snapshot(3, 3, 5002));
    // first_line moving from 0 to 3 while the last line moves from 4999 to 5002 shows as one
    // removal at the front and one insertion at the end.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 5000);
    EXPECT_EQ(model.row_text(0), "line 3");
    EXPECT_EQ(model.row_text(4999), "line 5002");

    // Nothing new: no signal at all.
    model.show(&tab, snapshot(3, 3, 5002));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

TEST(OutputModel, ClearOrAnotherTabReplacesEveryRow) {
    OutputModel model;
    // Only the addresses act as tab keys, so two ints with equal values still count as different
    // tabs.
    int first_tab = 0;
    int second_tab = 0;
    model.show(&first_tab, snapshot(0, 0, 9));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The clear count moving from 0 to 1 resets the rows even for the same tab.
    model.show(&first_tab, snapshot(0, 100, 101, {}, 1));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(texts(model), (std::vector<QString>{"line 100", "line 101"}));

    // A different tab resets even though the clear count is unchanged.
    model.show(&second_tab, snapshot(0, 7, 7, {}, 1));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(texts(model), std::vector<QString>{"line 7"});

    model.show_empty();
    EXPECT_EQ(texts(model), std::vector<QString>{"输入命令并回车执行"});
}

TEST(OutputModel, LongLinesAreCutForTheirRows) {
    const qsizetype cap = OutputModel::kMaxRowChars;
    // A line that already carries a stored cut marker is cut again for its row, to cap - 1
    // characters plus "…".
    const std::string stored_cut = std::string(32 * 1024, 'a') + "…（已略去 9967296 字节）";
    // U+1F600 takes two UTF-16 units: a cut must not split one.
    const std::string emoji = repeat("\U0001F600", static_cast<int>(cap));
    const std::string exactly = std::string(static_cast<size_t>(cap), 'b');
    struct Case {
        const char* name;
        std::string line;
        QString row;
    };
    // Rows never exceed cap: emoji rows keep cap / 2 - 1 pairs plus the ellipsis, exactly cap
    // stays whole, and cap + 1 becomes cap - 1 characters plus the ellipsis.
    const Case cases[] = {
        {"cut line", stored_cut, QString(cap - 1, QLatin1Char('a')) + "…"},
        {"two units per character", emoji,
         QString::fromStdString(repeat("\U0001F600", static_cast<int>(cap / 2 - 1))) + "…"},
        {"exactly the cap", exactly, QString::fromStdString(exactly)},
        {"one past the cap", exactly + "c", QString(cap - 1, QLatin1Char('b')) + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Complete and partial lines must be cut the same way.
        for (const bool partial : {false, true}) {
            SCOPED_TRACE(partial ? "partial line" : "complete line");
            OutputModel model;
            int tab = 0;
            OutputSnapshot s;
            if (partial) s.partial_line = c.line;
            else s.lines = {c.line};
            model.show(&tab, s);
            ASSERT_EQ(model.rowCount(), 1);
            EXPECT_LE(model.row_text(0).size(), cap);
            EXPECT_EQ(model.row_text(0), c.row);
            EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), c.row);
        }
    }
}

namespace {

// A tab's output as its reader thread keeps it.
struct Output {
    // The buffer holds the 5000 newest lines, while total_lines counts every line pushed since the
    // last clear; clear zeroes both and bumps clear_count.
    tarvintel_core::TerminalBuffer buffer{5000};
    uint64_t total_lines = 0;
    uint64_t clear_count = 0;

    void push(const std::string& bytes) { total_lines += buffer.push_bytes(bytes).size(); }
    void clear() {
        buffer.clear();
        total_lines = 0;
        ++clear_count;
    }
};

// Every line ends in "\n", so none is left partial.
std::string numbered_lines(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\n";
    return out;
}

}  // namespace

// A poll takes only the lines after those the rows have; the rows end up as
// they would from every held line, through the line cap, a clear, a partial
// line and a switch to another tab and back.
TEST(OutputModel, APollTakesOnlyTheNewLinesAndShowsTheSameRows) {
    Output first;
    Output second;
    second.push(numbered_lines(1, 2));
    OutputModel from_new_lines;
    OutputModel from_every_line;
    // position_for gives what the rows already hold for this tab; only when it is set is the count
    // of new lines checked, and both models must then show the same rows.
    const auto poll = [&](const Output& output, const int* tab, size_t new_lines) {
        const auto have = from_new_lines.position_for(tab);
        const OutputSnapshot taken = snapshot_of(output.buffer, output.total_lines, output.clear_count, have);
        if (have) {
            EXPECT_EQ(taken.lines.size(), new_lines);
        }
        from_new_lines.show(tab, taken);
        from_every_line.show(tab, snapshot_of(output.buffer, output.total_lines, output.clear_count));
        EXPECT_EQ(texts(from_new_lines), texts(from_every_line));
    };
    const int first_tab = 0;
    const int second_tab = 0;
    struct Step {
        const char* name;
        std::function<void()> change;
        const int* tab;
        size_t new_lines;
    };
    const Step steps[] = {
        {"first lines", [&] { first.push(numbered_lines(1, 3)); }, &first_tab, 3},
        {"nothing new", [] {}, &first_tab, 0},
        {"a partial line", [&] { first.push("$ "); }, &first_tab, 0},
        {"past the cap", [&] { first.push("ls\n" + numbered_lines(4, 5003)); }, &first_tab, 5000},
        {"one more at the cap", [&] { first.push(numbered_lines(5004, 5004)); }, &first_tab, 1},
        {"another tab", [] {}, &second_tab, 0},
        {"back", [&] { first.push(numbered_lines(5005, 5006)); }, &first_tab, 0},
        {"cleared", [&] { first.clear(); }, &first_tab, 0},
        {"after the clear", [&] { first.push(numbered_lines(1, 2)); }, &first_tab, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        poll(step.tab == &first_tab ? first : second, step.tab, step.new_lines);
    }
    EXPECT_EQ(from_new_lines.row_text(0), "line 1");
    EXPECT_EQ(from_new_lines.rowCount(), 2);
}
