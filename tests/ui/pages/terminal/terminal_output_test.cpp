#include <gtest/gtest.h>

#include <QSignalSpy>

#include "pages/terminal/completion_text.h"
#include "pages/terminal/output_line.h"
#include "pages/terminal/output_model.h"

using tarvintel_ui::pages::terminal::accept_completion;
using tarvintel_ui::pages::terminal::classify_line;
using tarvintel_ui::pages::terminal::LineKind;
using tarvintel_ui::pages::terminal::OutputModel;
using tarvintel_ui::pages::terminal::OutputSnapshot;

namespace {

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

    model.show(&tab, snapshot(0, 0, -1, "$ "));
    EXPECT_EQ(texts(model), std::vector<QString>{"$ "});
    EXPECT_EQ(model.row_kind(0), LineKind::Partial);

    OutputSnapshot with_empty = snapshot(0, 1, 1, "❯ partial");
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
    int first_tab = 0;
    int second_tab = 0;
    model.show(&first_tab, snapshot(0, 0, 9));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.show(&first_tab, snapshot(0, 100, 101, {}, 1));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(texts(model), (std::vector<QString>{"line 100", "line 101"}));

    model.show(&second_tab, snapshot(0, 7, 7, {}, 1));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(texts(model), std::vector<QString>{"line 7"});

    model.show_empty();
    EXPECT_EQ(texts(model), std::vector<QString>{"输入命令并回车执行"});
}

TEST(OutputModel, LongLinesAreCutForTheirRows) {
    const qsizetype cap = OutputModel::kMaxRowChars;
    const std::string stored_cut = std::string(32 * 1024, 'a') + "…（已略去 9967296 字节）";
    // U+1F600 takes two UTF-16 units: a cut must not split one.
    const std::string emoji = repeat("\U0001F600", static_cast<int>(cap));
    const std::string exactly = std::string(static_cast<size_t>(cap), 'b');
    struct Case {
        const char* name;
        std::string line;
        QString row;
    };
    const Case cases[] = {
        {"cut line", stored_cut, QString(cap - 1, QLatin1Char('a')) + "…"},
        {"two units per character", emoji,
         QString::fromStdString(repeat("\U0001F600", static_cast<int>(cap / 2 - 1))) + "…"},
        {"exactly the cap", exactly, QString::fromStdString(exactly)},
        {"one past the cap", exactly + "c", QString(cap - 1, QLatin1Char('b')) + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
