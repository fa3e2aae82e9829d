#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/records.h"
#include "device/apps.h"

// One row of the apps list, the filter tabs, the list order and the search.
namespace tarvintel_ui::pages::apps {

enum class AppFilter : uint8_t { User = 0, System = 1, All = 2 };

// The tab index of the filter bar; anything but 0, 1 or 2 counts as User.
AppFilter filter_from_index(int index);
QString filter_tab_label(AppFilter filter);
// The noun of the count line: "用户应用", "系统应用", "应用".
QString filter_noun(AppFilter filter);
// The title of the empty list: "暂无用户应用", ...
QString filter_empty_title(AppFilter filter);

struct AppRow {
    std::string package;
    QString version;
    std::optional<QString> label;
    // The agent's PNG bytes, shared between copies; decoded only when drawn.
    std::optional<QByteArray> icon;
    bool is_system = false;

    // Lower-cased once at conversion, for the search.
    QString package_key;
    QString label_key;

    static AppRow from_agent_app(const tarvintel_core::agent::AgentApp& app);
    static AppRow from_installed_package(const tarvintel_core::apps::InstalledPackage& package);
};

bool accepts(AppFilter filter, const AppRow& row);

// The version name when not empty, else "(code)", else "—".
QString version_text(const std::optional<std::string>& name, std::optional<uint64_t> code);

// The label when present and not empty, else the package.
QString display_name(const AppRow& row);

// The upper-cased first character of the part after the last "." of a
// display name; "?" when that part is empty.
QString initial_of(const QString& display_name);

// The list order: user apps before system apps, then package by bytes.
bool compare_rows(const AppRow& a, const AppRow& b);
void sort_rows(std::vector<AppRow>& rows);

// Copies of the rows that `filter` accepts, in order.
std::vector<AppRow> rows_of_filter(const std::vector<AppRow>& rows, AppFilter filter);

// The rows whose package, or else label, contains the trimmed, lower-cased
// query; every row for an empty one. Refers to `rows`, copies nothing.
std::vector<const AppRow*> filter_by_query(const std::vector<AppRow>& rows, const QString& query);

}  // namespace tarvintel_ui::pages::apps
