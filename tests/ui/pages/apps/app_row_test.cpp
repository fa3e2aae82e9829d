/*
 * Tests the pure helpers behind the apps list rows: ordering, version text, display name and
 * initial, icon decoding, tab filtering and search. Rows are built through AppRow::from_agent_app
 * from a minimal AgentApp, so each test also exercises that conversion. The two packages helpers
 * reduce rows, or pointers to rows, to package names for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/apps/app_row.h"

using namespace tarvintel_ui::pages::apps;
using tarvintel_core::agent::AgentApp;

namespace {

// Only the package, label and system flag are set; every other AgentApp field keeps its default.
AppRow row(const std::string& package, bool is_system = false, std::optional<std::string> label = std::nullopt) {
    AgentApp app;
    app.package = package;
    app.label = std::move(label);
    app.is_system = is_system;
    return AppRow::from_agent_app(app);
}

std::vector<std::string> packages(const std::vector<AppRow>& rows) {
    std::vector<std::string> out;
    for (const AppRow& r : rows) out.push_back(r.package);
    return out;
}

std::vector<std::string> packages(const std::vector<const AppRow*>& rows) {
    std::vector<std::string> out;
    for (const AppRow* r : rows) out.push_back(r->package);
    return out;
}

}  // namespace

TEST(AppRowOrder, UserAppsFirstThenPackageBytesWithPrefixesFirst) {
    // Mixes system and user duplicates, a name and its longer extension, an uppercase first
    // letter, and a name ending in a two-byte sequence.
    std::vector<AppRow> rows = {row("com.b", true), row("com.b"), row("com.a.b"),     row("com.a", true),
                                row("com.a"),       row("Com.z"), row("com.\xc3\xa9")};
    sort_rows(rows);
    // User apps come first, then system apps. Within each group plain byte order puts Com.z before
    // the lowercase names and com.a before com.a.b. The sequence starting with 0xC3 sorts after
    // every ASCII name.
    EXPECT_EQ(packages(rows),
              (std::vector<std::string>{"Com.z", "com.a", "com.a.b", "com.b", "com.\xc3\xa9", "com.a", "com.b"}));
    EXPECT_FALSE(rows[3].is_system);
    EXPECT_TRUE(rows[5].is_system);
}

TEST(AppRowOrder, EqualRowsKeepTheirOrderAndLabelsPlayNoPart) {
    // Two rows share one package but have labels given out of alphabetical order.
    std::vector<AppRow> rows = {row("com.same", false, "second"), row("com.same", false, "first"),
                                row("com.a", false, "zzz")};
    sort_rows(rows);
    EXPECT_EQ(packages(rows), (std::vector<std::string>{"com.a", "com.same", "com.same"}));
    // The row given first stays first, so the sort is stable and takes no account of labels.
    EXPECT_EQ(rows[1].label, QStringLiteral("second"));
}

TEST(AppRowVersion, NameThenCodeInParenthesesThenDash) {
    struct Case {
        std::optional<std::string> name;
        std::optional<uint64_t> code;
        QString shown;
    } cases[] = {
        {"1.2", 42, QStringLiteral("1.2")},
        {"", 7, QStringLiteral("(7)")},
        {std::nullopt, 0, QStringLiteral("(0)")},
        {"", std::nullopt, QStringLiteral("—")},
        {std::nullopt, std::nullopt, QStringLiteral("—")},
    };
    // From the cases: a non-empty name wins; otherwise any code, zero included, shows in
    // parentheses; with neither, a dash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(version_text(c.name, c.code), c.shown);
    }
    tarvintel_core::apps::InstalledPackage package;
    package.package = "com.example";
    // An installed package that carries no version fields also shows the dash.
    EXPECT_EQ(AppRow::from_installed_package(package).version, QStringLiteral("—"));
}

TEST(AppRowDisplay, DisplayNameAndInitial) {
    // From the cases: the initial is the upper-cased first character after the last dot of the
    // display name, so com.example.notes gives N and Ends. gives ?. Upper-casing can produce two
    // letters, and a character outside the BMP stays whole.
    struct Case {
        std::optional<std::string> label;
        QString name;
        QString initial;
    } cases[] = {
        {std::nullopt, QStringLiteral("com.example.notes"), QStringLiteral("N")},
        {"", QStringLiteral("com.example.notes"), QStringLiteral("N")},
        {"微信", QStringLiteral("微信"), QStringLiteral("微")},
        {"Ends.", QStringLiteral("Ends."), QStringLiteral("?")},
        {"straße", QStringLiteral("straße"), QStringLiteral("S")},
        {"ßig", QStringLiteral("ßig"), QStringLiteral("SS")},
        {"\xF0\x9F\x98\x80x", QStringLiteral("\U0001F600x"), QStringLiteral("\U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const AppRow r = row("com.example.notes", false, c.label);
        EXPECT_EQ(display_name(r), c.name);
        EXPECT_EQ(initial_of(display_name(r)), c.initial);
    }
}

TEST(AppRowIcon, ValidBase64BecomesTheIconInvalidGivesNone) {
    AgentApp app;
    app.package = "com.a";
    // A data URL prefix is accepted; the first four decoded bytes must be the PNG signature.
    app.icon = "data:image/png;base64,iVBORw0K";
    const AppRow with_icon = AppRow::from_agent_app(app);
    ASSERT_TRUE(with_icon.icon.has_value());
    EXPECT_EQ(with_icon.icon->left(4), QByteArray("\x89PNG"));
    // Invalid base64 and a missing icon both give no icon rather than an empty one.
    app.icon = "not base64 !!";
    EXPECT_FALSE(AppRow::from_agent_app(app).icon.has_value());
    app.icon.reset();
    EXPECT_FALSE(AppRow::from_agent_app(app).icon.has_value());
}

TEST(AppRowFilter, TabsAcceptTheirKind) {
    const std::vector<AppRow> rows = {row("u1"), row("s1", true), row("u2")};
    EXPECT_EQ(packages(rows_of_filter(rows, AppFilter::User)), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(packages(rows_of_filter(rows, AppFilter::System)), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(packages(rows_of_filter(rows, AppFilter::All)), (std::vector<std::string>{"u1", "s1", "u2"}));
    // Indexes 1 and 2 map to System and All; out-of-range indexes such as 7 and -1 fall back to
    // User.
    EXPECT_EQ(filter_from_index(1), AppFilter::System);
    EXPECT_EQ(filter_from_index(2), AppFilter::All);
    EXPECT_EQ(filter_from_index(7), AppFilter::User);
    EXPECT_EQ(filter_from_index(-1), AppFilter::User);
}

TEST(AppRowSearch, TrimmedCaseFreeOnPackageOrLabelNeverVersion) {
    std::vector<AppRow> rows = {row("com.tencent.mm", false, "wechat"), row("com.wechat.lite"),
                                row("com.empty.label", false, ""), row("com.other", false, "Ünïcode"),
                                row("com.version")};
    // This version contains the query word, but versions are never searched.
    rows[4].version = QStringLiteral("wechat-9");
    struct Case {
        QString query;
        std::vector<std::string> shown;
    } cases[] = {
        {QStringLiteral("   "), {"com.tencent.mm", "com.wechat.lite", "com.empty.label", "com.other", "com.version"}},
        {QStringLiteral(" WeChat\u3000"), {"com.tencent.mm", "com.wechat.lite"}},
        {QStringLiteral("LABEL"), {"com.empty.label"}},
        {QStringLiteral("ÜNÏ"), {"com.other"}},
        {QStringLiteral("nothing"), {}},
    };
    // From the cases: a blank query shows every row, and the query is trimmed, including the
    // ideographic space U+3000. Matching ignores case and looks at the package or the label, so
    // with an empty label only the package can match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const std::vector<const AppRow*> shown = filter_by_query(rows, c.query);
        EXPECT_EQ(packages(shown), c.shown);
    }
    // The result points into rows instead of holding copies, which is checked by address.
    EXPECT_EQ(filter_by_query(rows, QString())[0], &rows[0]);
}
