/*
 * Builds AppRow values from agent records or adb package records, storing lowercase search keys
 * once per row. It also supplies the filter-tab mapping, labels and helpers used by the list.
 * Typical flow: the from_* builders produce rows, sort_rows orders them, rows_of_filter copies the
 * rows a tab accepts, and filter_by_query returns pointers into those rows for AppListModel::show.
 */
#include "pages/apps/app_row.h"

#include <QStringView>

#include <algorithm>

#include "agent/parse.h"

namespace tarvintel_ui::pages::apps {
namespace {

// Keys are lowered once when a row is built, so each search keystroke compares against stored
// strings instead of lowering every label again.
QString lower_key(const QString& text) { return text.toLower(); }

}  // namespace

// Tab index 1 is System and 2 is All; 0 and any other value fall back to User.
AppFilter filter_from_index(int index) {
    switch (index) {
    case 1: return AppFilter::System;
    case 2: return AppFilter::All;
    default: return AppFilter::User;
    }
}

QString filter_tab_label(AppFilter filter) {
    switch (filter) {
    case AppFilter::System: return QStringLiteral("系统应用");
    case AppFilter::All: return QStringLiteral("全部");
    case AppFilter::User: break;
    }
    return QStringLiteral("用户应用");
}

QString filter_noun(AppFilter filter) {
    switch (filter) {
    case AppFilter::System: return QStringLiteral("系统应用");
    case AppFilter::All: return QStringLiteral("应用");
    case AppFilter::User: break;
    }
    return QStringLiteral("用户应用");
}

// For example, System gives "暂无系统应用".
QString filter_empty_title(AppFilter filter) { return QStringLiteral("暂无") + filter_noun(filter); }

AppRow AppRow::from_agent_app(const tarvintel_core::agent::AgentApp& app) {
    AppRow row;
    row.package = app.package;
    if (app.label) row.label = QString::fromStdString(*app.label);
    row.version = version_text(app.version_name, app.version_code);
    row.is_system = app.is_system;
    // An icon field that fails to decode leaves row.icon empty, so the row shows its initial.
    if (app.icon) {
        if (auto bytes = tarvintel_core::agent::decode_icon(*app.icon)) {
            row.icon = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
        }
    }
    // The keys are built after label is set, because label_key exists only when a label does.
    row.package_key = lower_key(QString::fromStdString(row.package));
    if (row.label) row.label_key = lower_key(*row.label);
    return row;
}

// Rows from the package list never carry an icon.
AppRow AppRow::from_installed_package(const tarvintel_core::apps::InstalledPackage& package) {
    AppRow row;
    row.package = package.package;
    if (package.label) row.label = QString::fromStdString(*package.label);
    row.version = version_text(package.version_name, package.version_code);
    row.is_system = package.is_system;
    row.package_key = lower_key(QString::fromStdString(row.package));
    if (row.label) row.label_key = lower_key(*row.label);
    return row;
}

bool accepts(AppFilter filter, const AppRow& row) {
    switch (filter) {
    case AppFilter::User: return !row.is_system;
    case AppFilter::System: return row.is_system;
    case AppFilter::All: break;
    }
    return true;
}

// For example, name "2.1" gives "2.1"; an empty or missing name with code 42 gives "(42)"; with
// neither, a dash is shown.
QString version_text(const std::optional<std::string>& name, std::optional<uint64_t> code) {
    if (name && !name->empty()) return QString::fromStdString(*name);
    if (code) return QStringLiteral("(%1)").arg(*code);
    return QStringLiteral("—");
}

QString display_name(const AppRow& row) {
    // An empty label counts as missing, and the package name is used instead.
    if (row.label && !row.label->isEmpty()) return *row.label;
    return QString::fromStdString(row.package);
}

QString initial_of(const QString& display_name) {
    // Takes the text after the last '.'. With no dot, lastIndexOf returns -1 and mid(0) keeps the
    // whole string, so "com.example.app" gives "app", then "A", and "相机" gives "相". A trailing dot
    // leaves nothing and gives "?".
    const QStringView last = QStringView(display_name).mid(display_name.lastIndexOf(QLatin1Char('.')) + 1);
    if (last.isEmpty()) return QStringLiteral("?");
    // A surrogate pair is taken whole, so a character outside the BMP is not split in half.
    const qsizetype length = last.size() > 1 && last[0].isHighSurrogate() && last[1].isLowSurrogate() ? 2 : 1;
    return last.first(length).toString().toUpper();
}

bool compare_rows(const AppRow& a, const AppRow& b) {
    // User rows come before system rows.
    if (a.is_system != b.is_system) return !a.is_system;
    // std::string compares as unsigned bytes, a prefix before its extensions.
    return a.package < b.package;
}

// A stable sort, so rows with equal packages keep their input order.
void sort_rows(std::vector<AppRow>& rows) { std::stable_sort(rows.begin(), rows.end(), compare_rows); }

std::vector<AppRow> rows_of_filter(const std::vector<AppRow>& rows, AppFilter filter) {
    std::vector<AppRow> kept;
    for (const AppRow& row : rows) {
        if (accepts(filter, row)) kept.push_back(row);
    }
    return kept;
}

// Returns pointers into rows, so that vector must not be resized or destroyed while the result is
// in use. The query is trimmed and lowered, and a blank query keeps every row. A label match
// counts only when the row has a label.
std::vector<const AppRow*> filter_by_query(const std::vector<AppRow>& rows, const QString& query) {
    const QString needle = query.trimmed().toLower();
    std::vector<const AppRow*> shown;
    shown.reserve(rows.size());
    for (const AppRow& row : rows) {
        if (needle.isEmpty() || row.package_key.contains(needle) || (row.label && row.label_key.contains(needle))) {
            shown.push_back(&row);
        }
    }
    return shown;
}

}  // namespace tarvintel_ui::pages::apps
