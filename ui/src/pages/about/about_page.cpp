/*
 * Lays out the about page: a header with the product title, the version and an update status, then
 * bordered sections built from the constant tables, and a fixed footer. The widgets are built
 * through DeferredPage's build(). The update check is a separate path. The first showEvent of each
 * page object sets the state to Checking and hands the check to run_job. apply_update_result turns
 * the result into one UpdateState alternative, and refresh_status maps that variant to the text
 * and role of the status label. The check function itself is a process-wide static, so
 * set_update_check affects every AboutPage.
 */
#include "pages/about/about_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <type_traits>
#include <vector>

#include "components/safe_open.h"
#include "components/text_label.h"
#include "pages/about/update_dialog.h"
#include "process/locations.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "store/settings.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::about {
namespace {

// Technology rows: the label is shown muted at the left and the value at the right, both decoded
// from UTF-8.
struct Technology {
    const char* label;
    const char* value;
};
// Each entry becomes one row of the "技术栈" section, in array order.
constexpr Technology kTechnologies[] = {
    {"语言", "C++20"},
    {"界面框架", "Qt 6 Widgets"},
    {"组件库", "Qt Charts、Qt SVG 与本项目的组件"},
};

struct Component {
    const char* name;
    const char* licence;
};
// Each entry becomes one row of the "开源许可" section, in array order, with the licence in smaller
// muted text.
constexpr Component kComponents[] = {
    {"Qt 6", "LGPL-3.0"},
    {"libcurl", "curl License"},
    {"nlohmann/json", "MIT"},
    {"zlib", "zlib License"},
    {"ICU", "Unicode License v3"},
    {"libmdnsd", "BSD-3-Clause"},
    {"@withfig/autocomplete", "MIT"},
    {"lucide-static", "ISC"},
};

constexpr const char* kCopyright = "© 2026 Tarvintel";

// A function-local static, so one check is shared by every AboutPage and is constructed on first
// use. It stays empty until set_update_check fills it.
AboutPage::UpdateCheck& update_check() {
    static AboutPage::UpdateCheck check;
    return check;
}

// The check used while the replaceable one is empty. It runs on the job pool through run_job, not
// on the UI thread.
tarvintel_core::Result<tarvintel_core::UpdateInfo> default_update_check() {
    return tarvintel_core::check_update(tarvintel_core::default_update_url());
}

// One label/value row: the label at the left edge, the value at the right.
QWidget* info_row(const QString& label, QWidget* value, QWidget* parent) {
    // Callers build the value widget with no parent. The row adopts it here, and section() later
    // adopts the row.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(components::text_label(label, 13, theme::TextRole::Muted, row));
    // The stretch between the two widgets pushes the value to the right edge however wide the row
    // is.
    layout->addStretch(1);
    value->setParent(row);
    layout->addWidget(value);
    return row;
}

// A titled, bordered block of rows.
QWidget* section(const QString& title, const std::vector<QWidget*>& rows, QWidget* parent) {
    // The rows come in without a parent, or with another one, and are reparented into the card
    // frame in the order given.
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(components::text_label(title, 13, theme::TextRole::Normal, block));
    auto* box = new QFrame(block);
    box->setProperty("surface", QStringLiteral("card"));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(8);
    for (QWidget* row : rows) {
        row->setParent(box);
        inner->addWidget(row);
    }
    column->addWidget(box);
    return block;
}

// Unlike technology values (13, Normal), licence text is 12 and Muted.
QWidget* licence_row(const QString& component, const QString& licence, QWidget* parent) {
    return info_row(component, components::text_label(licence, 12, theme::TextRole::Muted, nullptr), parent);
}

}  // namespace

// Moving an empty function in brings back default_update_check, because start_update_check tests
// the stored function before using it.
void AboutPage::set_update_check(UpdateCheck check) { update_check() = std::move(check); }

// DeferredPage decides from `build` when build() runs. Until then status_ is null, which is why
// refresh_status checks built().
AboutPage::AboutPage(QWidget* parent, PageBuild build) : DeferredPage(build, parent) { build_when_due(); }

void AboutPage::build() {
    // build_ui must come first, because it creates status_, which refresh_status writes. The state
    // may already be Checking if the page was shown before it was built, and this call then makes
    // it visible. In Idle the text is empty and the label stays hidden.
    build_ui();
    refresh_status();
}

void AboutPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The holder's row layout keeps the content column top-left and lets it grow only up to 680
    // px, instead of stretching across a wide window.
    auto* body = new QScrollArea(this);
    body->setObjectName(QStringLiteral("about-body"));
    body->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(body);
    auto* holder_row = new QHBoxLayout(holder);
    holder_row->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QWidget(holder);
    scroll->setObjectName(QStringLiteral("about-scroll"));
    scroll->setMaximumWidth(680);
    holder_row->addWidget(scroll, 1, Qt::AlignTop | Qt::AlignLeft);
    body->setWidget(holder);

    auto* blocks = new QVBoxLayout(scroll);
    blocks->setContentsMargins(16, 16, 16, 16);
    blocks->setSpacing(20);
    blocks->addWidget(build_header(scroll));

    // The rows are created without a parent, and section() reparents them into its card.
    std::vector<QWidget*> technology_rows;
    for (const Technology& t : kTechnologies) {
        technology_rows.push_back(info_row(
            QString::fromUtf8(t.label),
            components::text_label(QString::fromUtf8(t.value), 13, theme::TextRole::Normal, nullptr), nullptr));
    }
    blocks->addWidget(section(QStringLiteral("技术栈"), technology_rows, scroll));

    std::vector<QWidget*> licence_rows;
    for (const Component& c : kComponents) {
        licence_rows.push_back(licence_row(QString::fromUtf8(c.name), QString::fromUtf8(c.licence), nullptr));
    }
    blocks->addWidget(section(QStringLiteral("开源许可"), licence_rows, scroll));

    // The button has no parent yet. info_row reparents it into the homepage row.
    auto* visit = new QPushButton(theme::icons::icon(QStringLiteral("arrow-right")), QStringLiteral("访问"));
    visit->setObjectName(QStringLiteral("about-homepage"));
    // The lambda captures nothing. It always opens the build-time homepage constant through
    // open_web_address.
    connect(visit, &QPushButton::clicked, this, [] { components::open_web_address(QString::fromUtf8(kHomepageUrl)); });
    blocks->addWidget(
        section(QStringLiteral("官网"), {info_row(QString::fromUtf8(kHomepageUrl), visit, nullptr)}, scroll));

    // The data folder path goes through std::string into QString::fromStdString, which decodes it
    // as UTF-8.
    auto* folder = components::text_label(QString::fromStdString(tarvintel_core::data_dir().string()), 12,
                                          theme::TextRole::Muted, nullptr);
    folder->setObjectName(QStringLiteral("about-data-dir"));
    blocks->addWidget(section(QStringLiteral("位置"), {info_row(QStringLiteral("配置目录"), folder, nullptr)}, scroll));
    // The stretch keeps the sections at the top when they are shorter than the visible area.
    blocks->addStretch(1);
    root->addWidget(body, 1);

    auto* footer = new QWidget(this);
    footer->setFixedHeight(30);
    auto* footer_row = new QHBoxLayout(footer);
    footer_row->setContentsMargins(16, 0, 16, 0);
    auto* notice = components::text_label(
        QString::fromUtf8(kCopyright) + QStringLiteral("。本项目基于上述开源组件构建，遵循各自许可证。"), 11,
        theme::TextRole::Muted, footer);
    notice->setObjectName(QStringLiteral("about-footer"));
    footer_row->addWidget(notice);
    root->addWidget(footer);
}

// Also sets status_. Any refresh_status call before this has returned without effect.
QWidget* AboutPage::build_header(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        components::text_label(QString::fromUtf8(tarvintel_core::kProductTitle), 20, theme::TextRole::Normal, header));

    auto* version_row = new QHBoxLayout;
    version_row->setSpacing(8);
    auto* version =
        components::text_label(QStringLiteral("版本 %1").arg(QString::fromUtf8(tarvintel_core::kProductVersion)), 12,
                               theme::TextRole::Accent, header);
    version->setObjectName(QStringLiteral("about-version"));
    version_row->addWidget(version);
    // Starts empty. refresh_status sets its text, visibility and text role from update_state_.
    status_ = components::text_label(QString(), 12, theme::TextRole::Muted, header);
    status_->setObjectName(QStringLiteral("about-status"));
    version_row->addWidget(status_);
    version_row->addStretch(1);
    column->addLayout(version_row);

    column->addWidget(components::text_label(QStringLiteral("面向智能电视、机顶盒、商业安卓主板的ADB调试工具"), 13,
                                             theme::TextRole::Muted, header));
    return header;
}

// The flag is per page object. Only the first show starts a check, and later shows, or a hide
// followed by a show, start nothing. Checking is displayed before the job is queued, so the label
// never stays blank while the request runs.
void AboutPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (update_check_started_) return;
    update_check_started_ = true;
    update_state_ = Checking{};
    refresh_status();
    start_update_check();
}

void AboutPage::start_update_check() {
    // An empty stored function means no test replacement is set, so the default request is used.
    UpdateCheck check = update_check() ? update_check() : UpdateCheck(default_update_check);
    // Dropped with the page: nothing is shown or logged for a page that is gone.
    run_job(this, std::move(check),
            [this](tarvintel_core::Result<tarvintel_core::UpdateInfo> result) { apply_update_result(result); });
}

// Three outcomes. An error gives Failed and a WARN log line. A remote code at or below
// kCurrentVersionCode (100) gives UpToDate, for example 100. A greater code, for example 101,
// gives Available{101} and opens the update dialog. Because this is public, it can be called
// without any network.
void AboutPage::apply_update_result(const tarvintel_core::Result<tarvintel_core::UpdateInfo>& result) {
    if (!result) {
        update_state_ = Failed{};
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "版本更新检查失败：" + result.error().fmt());
    } else if (result->version_code <= kCurrentVersionCode) {
        update_state_ = UpToDate{};
    } else {
        update_state_ = Available{result->version_code};
        // Even if results arrive more than once, this page opens the update dialog only for the
        // first newer version it sees.
        if (!update_dialog_shown_) {
            update_dialog_shown_ = true;
            show_update_dialog(this, *result);
        }
    }
    // Runs for every branch, so the label always matches the state just stored.
    refresh_status();
}

void AboutPage::refresh_status() {
    // Before the build, status_ is still null. The state is kept and shown later, when build()
    // calls refresh_status.
    if (!built()) return;
    struct Shown {
        QString text;
        theme::TextRole role;
    };
    // The visit is resolved at compile time: each `if constexpr` matches one alternative. Idle
    // matches none and falls through to the empty text.
    const Shown shown = std::visit(
        [](const auto& state) -> Shown {
            using State = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<State, Checking>)
                return {QStringLiteral("检查更新中…"), theme::TextRole::Muted};
            if constexpr (std::is_same_v<State, UpToDate>)
                return {QStringLiteral("已是最新版本"), theme::TextRole::Muted};
            if constexpr (std::is_same_v<State, Available>) {
                // The remote version code goes into the text, for example 101 gives "发现新版本（101）"
                // in the accent role.
                return {QStringLiteral("发现新版本（%1）").arg(state.version_code), theme::TextRole::Accent};
            }
            if constexpr (std::is_same_v<State, Failed>)
                return {QStringLiteral("检查更新失败"), theme::TextRole::Danger};
            return {QString(), theme::TextRole::Muted};
        },
        update_state_);
    status_->setText(shown.text);
    // Empty text (Idle) hides the label, so the version line shows no trailing gap.
    status_->setVisible(!shown.text.isEmpty());
    theme::set_text_role(status_, shown.role);
}

}  // namespace tarvintel_ui::pages::about
