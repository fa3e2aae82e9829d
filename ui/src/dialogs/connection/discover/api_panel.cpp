/*
 * Runs the endpoint tab: the URL input, the "获取设备" button and a results area. A fetch saves the
 * URL, clears the previous result and fetches in a background job; finish_api_fetch keeps only
 * devices with a usable address. Each state step emits changed. refresh rebuilds the results
 * widget only when the error, the fetching flag or the device generation differ from what is
 * shown. Connect requests go to the owner's callback with the chosen targets.
 */
#include "dialogs/connection/discover/api_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "components/controls.h"
#include "components/error_bar.h"
#include "components/qs.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/form_field.h"
#include "dialogs/connection/discover/api_list_model.h"
#include "dialogs/connection/discover/api_list_view.h"
#include "dialogs/connection/discover/widgets.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "state/store_writers.h"
#include "store/app_log.h"
#include "store/settings.h"

namespace tarvintel_ui::dialogs::discover {

using tarvintel_core::app_log;
using tarvintel_core::LanApiDevice;
using tarvintel_core::LogLevel;

namespace {

// The list's height limit; it scrolls beyond.
constexpr int kListMaxHeight = 280;

}  // namespace

ApiPanel::ApiPanel(AppState& state, ConnectRequest on_connect, QWidget* parent)
    : QWidget(parent), state_(state), on_connect_(std::move(on_connect)) {
    build_ui();
    connect(api_fetch_, &QPushButton::clicked, this, [this] { fetch_api_devices(); });
}

void ApiPanel::build_ui() {
    QVBoxLayout* layout = column(this, kGap);
    // Starts from the saved URL or the default; the placeholder shows the default once the input
    // is emptied.
    api_url_input_ = new QLineEdit(components::qs(state_.settings.api_url_or_default()));
    api_url_input_->setObjectName(QStringLiteral("discover-api-url"));
    api_url_input_->setPlaceholderText(QString::fromLatin1(tarvintel_core::kDefaultApiUrl));
    layout->addWidget(form_field(QStringLiteral("接口地址"), api_url_input_));
    api_fetch_ = components::push_button(QStringLiteral("discover-api-fetch"), QStringLiteral("refresh-cw"),
                                         QStringLiteral("获取设备"));
    // Enter in the URL input presses the fetch button.
    set_enter_button(api_url_input_, api_fetch_);
    layout->addWidget(pushed_to_end(api_fetch_));
    auto* results = new QWidget;
    api_area_ = column(results, kGap);
    layout->addWidget(results, 1);
}

void ApiPanel::refresh(bool connecting) {
    set_busy(api_fetch_, api_fetching_);
    Shown shown{api_error_, api_fetching_, api_devices_generation_};
    // Comparing the generation stands in for comparing device lists. A refresh with no news keeps
    // the current widgets; the connecting state is applied either way.
    if (shown_ != shown) {
        shown_ = std::move(shown);
        replace_content(api_area_, results_view());
    }
    show_connecting(connecting);
}

void ApiPanel::show_connecting(bool connecting) {
    if (api_list_) api_list_->list_model()->set_connecting(connecting);
    if (api_connect_all_) set_busy(api_connect_all_, connecting);
}

QWidget* ApiPanel::results_view() {
    // Cleared before building, because the old widgets are replaced. Only the device list sets
    // them again, so show_connecting does nothing for the error, fetching and empty views.
    api_list_ = nullptr;
    api_connect_all_ = nullptr;
    // Precedence: error, then fetching, then never fetched, then an empty result, then the list.
    if (api_error_) return new components::ErrorBar(components::qs(*api_error_));
    if (api_fetching_) {
        QLabel* fetching = muted_line(QStringLiteral("正在获取设备…"), 12);
        fetching->setObjectName(QStringLiteral("discover-api-fetching"));
        return fetching;
    }
    if (!api_devices_)
        return empty_state(QStringLiteral("尚未获取设备"), QStringLiteral("填写接口地址后点击「获取设备」"));
    // Differs from the case above: a fetch did run, but nothing usable came back.
    if (api_devices_->empty()) {
        return empty_state(QStringLiteral("未获取到可用设备"), QStringLiteral("接口未返回可用设备（可能均已过滤）"));
    }
    return device_list_view();
}

QWidget* ApiPanel::device_list_view() {
    auto* view = new QWidget;
    QVBoxLayout* layout = column(view, kGap);
    QLabel* count = muted_line(QStringLiteral("共 %1 台（已过滤 %2 台不可用）")
                                   .arg(count_of(api_devices_->size()), count_of(api_filtered_count_)),
                               12);
    count->setObjectName(QStringLiteral("discover-api-count"));
    layout->addWidget(count);
    auto* list = new ApiListView(kListMaxHeight);
    list->show_devices(*api_devices_);
    connect(list, &ApiListView::connect_requested, this,
            [this, list](int row) { on_connect_({list->list_model()->target(row)}, false); });
    layout->addWidget(list);
    QPushButton* connect_all =
        components::push_button(QStringLiteral("discover-api-connect-all"), QString(), QStringLiteral("全部连接"));
    connect(connect_all, &QPushButton::clicked, this,
            [this, list] { on_connect_(list->list_model()->targets(), true); });
    layout->addWidget(pushed_to_end(connect_all));
    api_list_ = list;
    api_connect_all_ = connect_all;
    return view;
}

void ApiPanel::fetch_api_devices() {
    const std::string url = api_url_input_->text().trimmed().toStdString();
    // An empty URL shows an error without fetching; any earlier devices stay stored behind the
    // error.
    if (url.empty()) {
        api_error_ = "请输入接口地址";
        emit changed();
        return;
    }
    // The URL is saved before the fetch, so it is kept even when the fetch fails.
    save_api_url(url);
    api_fetching_ = true;
    api_error_.reset();
    api_devices_.reset();
    // The bump marks the cleared list as new, so refresh rebuilds the results view.
    ++api_devices_generation_;
    api_filtered_count_ = 0;
    emit changed();
    run_job(
        this, [url] { return tarvintel_core::fetch_lan_devices(url); },
        [this](LanFetch result) { finish_api_fetch(result); });
}

void ApiPanel::save_api_url(const std::string& url) {
    // A copy is edited. An unchanged URL returns before the state or the file is touched.
    tarvintel_core::Settings settings = state_.settings;
    if (settings.api_url == url) return;
    settings.api_url = url;
    state_.settings = settings;
    // Written off the UI thread; a failure is only logged, even once the dialog is gone.
    store_writer(StoreFile::Settings).submit([settings, dir = state_.data_dir] {
        if (auto saved = settings.save(dir); !saved)
            app_log(LogLevel::Warn, "保存接口地址失败：" + saved.error().fmt());
    });
}

void ApiPanel::finish_api_fetch(const LanFetch& result) {
    api_fetching_ = false;
    if (result) {
        std::vector<LanApiDevice> usable;
        for (const LanApiDevice& device : result.value()) {
            // For example, 10 returned devices with 3 unusable addresses give a filtered count of
            // 3 and a list of 7.
            if (device.has_usable_address()) usable.push_back(device);
        }
        const size_t total = result.value().size();
        api_filtered_count_ = total - usable.size();
        app_log(LogLevel::Info, "接口发现：共 " + std::to_string(total) + " 台，过滤 " +
                                    std::to_string(api_filtered_count_) + " 台不可用，可用 " +
                                    std::to_string(usable.size()) + " 台");
        api_devices_ = std::move(usable);
        // A second bump, so the view rebuilds with the new list although the error and fetching
        // values match the cleared state.
        ++api_devices_generation_;
    } else {
        app_log(LogLevel::Error, "接口发现失败：" + result.error().fmt());
        // The device list stays unset, so the view shows this error rather than an empty state.
        api_error_ = result.error().fmt();
    }
    emit changed();
}

}  // namespace tarvintel_ui::dialogs::discover
