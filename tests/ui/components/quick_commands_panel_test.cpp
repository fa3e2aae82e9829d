/*
 * Tests the mapping from a command's icon string to a shown icon name, and the QuickCommandsPanel
 * that turns a list of entries (single commands and named categories of commands) into rows.
 * PanelHarness builds a panel with two callbacks, one recording the names of categories the user
 * toggles and one recording the command texts it runs, and finds rows by object name. Rows are
 * numbered in display order: "quick-cmd:N" for a runnable row, "quick-cmd-off:N" for a disabled
 * one, and "quick-cat:NAME" for a category header. The tests cover which commands run, how their
 * text is trimmed, descriptions, collapsing with renumbering, and the empty and built-in lists.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include "components/elided_label.h"
#include "components/quick_command_icon.h"
#include "components/quick_commands_panel.h"
#include "terminal/quick_commands.h"
#include "widget_lookup.h"

using tarvintel_core::QuickCommand;
using tarvintel_core::QuickCommandCategory;
using tarvintel_core::QuickCommandEntry;
using tarvintel_ui::components::ElidedLabel;
using tarvintel_ui::components::quick_command_icon;
using tarvintel_ui::components::QuickCommandsPanel;

namespace {

// The part after the last dot, lower-cased, picks the icon: "fluent.FluentIcons.SETTINGS" gives
// "settings" and shows "globe". A name with no dot is used whole. "settings." has an empty last
// part, so it gets no icon, and neither does an unknown name or a missing icon string.
TEST(QuickCommandIcon, LastPartLowerCasedPicksTheIcon) {
    struct Case {
        std::optional<std::string> icon;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"fluent.FluentIcons.SETTINGS", "globe"},
        {"fluent.FluentIcons.usb", "square-terminal"},
        {"command_prompt", "square-terminal"},
        {"a.b.Clear_Formatting", "delete"},
        {"fluent.FluentIcons.download", "arrow-down"},
        {"fluent.FluentIcons.code", std::nullopt},
        {"fluent.FluentIcons.calculator", std::nullopt},
        {"settings.", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon.value_or("(none)"));
        EXPECT_EQ(quick_command_icon(c.icon), c.shown);
    }
}

// The arguments are taken as name, type, value, icon, description, but the struct is filled in its
// field order: name, description, icon, type, value.
QuickCommand command(std::string name, std::optional<std::string> type, std::optional<std::string> value,
                     std::optional<std::string> icon = std::nullopt,
                     std::optional<std::string> description = std::nullopt) {
    return QuickCommand{std::move(name), std::move(description), std::move(icon), std::move(type), std::move(value)};
}

// A panel over a small list, recording what it asks of the page.
struct PanelHarness {
    // Both lambdas capture this, so they write into this harness's vectors. toggled and ran are
    // declared before panel and are therefore built before it.
    explicit PanelHarness(std::vector<QuickCommandEntry> entries, std::set<std::string> collapsed = {})
        : panel(
              std::move(entries), std::move(collapsed), [this](const std::string& name) { toggled.push_back(name); },
              [this](const std::string& text) { ran.push_back(text); }) {}

    // row looks the widget up through require. exists only checks, and gives false when no child
    // has that id.
    QWidget* row(const QString& id) const { return tarvintel_test::require<QWidget>(&panel, id); }
    bool exists(const QString& id) const { return panel.findChild<QWidget*>(id) != nullptr; }
    void click(const QString& id) const { tarvintel_test::require<QAbstractButton>(&panel, id)->click(); }

    std::vector<std::string> toggled;
    std::vector<std::string> ran;
    QuickCommandsPanel panel;
};

}  // namespace

// Only the types "terminal" and "terminalShell" with a value become runnable rows. "Terminal" with
// a capital letter, a missing value and "popup" all become disabled rows. Run texts lose trailing
// whitespace and line endings but keep leading spaces: "adb devices \r\n" runs as "adb devices",
// and "  ls -la \n" runs as "  ls -la".
TEST(QuickCommandsPanel, OnlyTerminalTypesWithAValueRun) {
    PanelHarness h({
        command("devices", "terminal", "adb devices \r\n", "fluent.FluentIcons.usb"),
        command("list", "terminalShell", "  ls -la \n", "fluent.FluentIcons.calculator"),
        command("capital", "Terminal", "ls"),
        command("empty", "terminal", std::nullopt, "fluent.FluentIcons.settings"),
        command("popup", "popup", "x", "fluent.FluentIcons.code"),
    });
    h.click("quick-cmd:0");
    h.click("quick-cmd:1");
    EXPECT_EQ(h.ran, (std::vector<std::string>{"adb devices", "  ls -la"}));

    EXPECT_EQ(tarvintel_test::require<QLabel>(h.row("quick-cmd:0"), "quick-icon")->property("iconName").toString(),
              "square-terminal");
    // The calculator icon maps to no name, so this row shows a dot where the icon would be.
    EXPECT_NE(h.row("quick-cmd:1")->findChild<QWidget*>("quick-dot"), nullptr);

    for (const char* id : {"quick-cmd-off:2", "quick-cmd-off:3", "quick-cmd-off:4"}) {
        SCOPED_TRACE(id);
        // Each disabled row is itself a push button: it is disabled and carries the fixed tooltip.
        auto* off = qobject_cast<QPushButton*>(h.row(id));
        ASSERT_NE(off, nullptr);
        EXPECT_FALSE(off->isEnabled());
        EXPECT_EQ(off->toolTip(), "暂不支持");
    }
    // Disabled rows still show their icons. settings maps to globe, while code maps to nothing, so
    // that row has no iconName property at all and its button text is the command name.
    EXPECT_EQ(h.row("quick-cmd-off:3")->property("iconName").toString(), "globe");
    EXPECT_FALSE(h.row("quick-cmd-off:4")->property("iconName").isValid());
    EXPECT_EQ(qobject_cast<QPushButton*>(h.row("quick-cmd-off:4"))->text(), "popup");
}

// A description made only of whitespace gives no description label. Any other description is kept
// exactly, leading spaces included.
TEST(QuickCommandsPanel, DescriptionsOfBlanksAreLeftOut) {
    PanelHarness h({
        command("blank", "terminal", "a", std::nullopt, "   "),
        command("indented", "terminal", "b", std::nullopt, "  two spaces first"),
    });
    EXPECT_EQ(h.row("quick-cmd:0")->findChild<ElidedLabel*>("quick-cmd-description"), nullptr);
    auto* description = h.row("quick-cmd:1")->findChild<ElidedLabel*>("quick-cmd-description");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->full_text(), "  two spaces first");
}

// Every shown header and command takes the next number. A category with no commands still takes a
// number for its header.
TEST(QuickCommandsPanel, CollapsedCategoriesHideTheirRowsAndRenumberTheRest) {
    const QuickCommandCategory tools{
        "工具", std::nullopt, false, {command("a", "terminal", "a"), command("b", "terminal", "b")}};
    const QuickCommandCategory none{"空", std::nullopt, false, {}};
    PanelHarness h({tools, none, tools, command("last", "terminal", "z")});
    // Open: header 0, rows 1-2, empty header 3, header 4, rows 5-6, last 7.
    EXPECT_TRUE(h.exists("quick-cmd:7"));
    EXPECT_EQ(tarvintel_test::require<QLabel>(h.row("quick-cat:工具"), "quick-icon")->property("iconName").toString(),
              "chevron-down");

    // A click only reports the name through the toggle callback. The panel changes when
    // set_collapsed is called, and a collapsed name closes every category that has it.
    h.click("quick-cat:工具");
    EXPECT_EQ(h.toggled, std::vector<std::string>{"工具"});
    h.panel.set_collapsed({"工具"});
    // Both categories of that name close: headers 0, 1, 2, then last 3.
    EXPECT_TRUE(h.exists("quick-cmd:3"));
    // With both categories closed, nothing is numbered 4, and each header's chevron points right
    // instead of down.
    EXPECT_FALSE(h.exists("quick-cmd:4"));
    EXPECT_EQ(h.panel.findChildren<QWidget*>("quick-cat:工具").size(), 2);
    EXPECT_EQ(tarvintel_test::require<QLabel>(h.row("quick-cat:工具"), "quick-icon")->property("iconName").toString(),
              "chevron-right");
    h.click("quick-cmd:3");
    EXPECT_EQ(h.ran, std::vector<std::string>{"z"});
}

TEST(QuickCommandsPanel, EmptyListSaysSo) {
    PanelHarness h({});
    auto* empty = h.panel.findChild<QLabel*>("quick-commands-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "暂无快捷命令");
}

TEST(QuickCommandsPanel, BuiltInShortcutsAreAllDisabled) {
    const auto entries = tarvintel_core::default_quick_commands();
    PanelHarness h(entries, {});
    // Everything open: find the 快捷操作 header and the four rows after it.
    int header = -1;
    int number = 0;
    // The expected numbering is recomputed the way the panel assigns it: a category takes one
    // number for its header plus one per command, and a lone command takes one.
    for (const auto& entry : entries) {
        if (const auto* category = std::get_if<QuickCommandCategory>(&entry)) {
            if (category->name == "快捷操作") header = number;
            number += 1 + static_cast<int>(category->commands.size());
        } else {
            ++number;
        }
    }
    ASSERT_GE(header, 0);
    // The four rows straight after that header must all be disabled ones.
    for (int i = header + 1; i <= header + 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(h.exists(QStringLiteral("quick-cmd-off:%1").arg(i)));
    }
}
