#pragma once

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRect>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/connection/discover/api_list_model.h"
#include "dialogs/connection/discover/api_row_delegate.h"
#include "dialogs/connection/discover/discover_dialog.h"
#include "dialogs/connection/discover/scan.h"
#include "dialogs/connection/discover/scan_panel.h"
#include "dialogs/connection/fake_mdns_browser.h"
#include "fake_adb_scenario.h"
#include "state/app_state.h"
#include "store/app_log.h"
#include "test_env.h"
#include "widget_lookup.h"

// Puts a scan seam in for one scope.
class ScopedScanSeam {
public:
    explicit ScopedScanSeam(tarvintel_ui::dialogs::discover::ScanSeam seam)
        : previous_(tarvintel_ui::dialogs::discover::set_scan_seam(std::move(seam))) {}
    ~ScopedScanSeam() { tarvintel_ui::dialogs::discover::set_scan_seam(std::move(previous_)); }

private:
    tarvintel_ui::dialogs::discover::ScanSeam previous_;
};

inline tarvintel_core::lan_scan::LocalInterface local_interface(const std::string& name, const std::string& address,
                                                                uint8_t prefix) {
    return {name, *tarvintel_core::lan_scan::Ipv4Address::parse(address), prefix};
}

inline std::string log_text() {
    const std::filesystem::path path = tarvintel_core::today_log_path();
    return std::filesystem::exists(path) ? tarvintel_test::read_file(path) : std::string();
}

// The lines written to the log since `before` was read.
inline std::string log_since(const std::string& before) { return log_text().substr(before.size()); }

// A discover dialog over a window, in a private home, with the fake adb,
// stand-in mDNS browsers and two made-up interfaces (nothing touches the
// network unless a test puts its own scan in).
class DiscoverDialogTest : public ::testing::Test {
protected:
    DiscoverDialogTest() { state_.adb_path = fake_.path(); }

    tarvintel_ui::dialogs::DiscoverDialog* open_dialog() {
        tarvintel_ui::dialogs::DiscoverDialog::open(&window_, state_);
        dialog_ = tarvintel_ui::dialogs::top_dialog(&window_);
        return tarvintel_test::require<tarvintel_ui::dialogs::DiscoverDialog>(dialog_);
    }

    template <class T = QWidget>
    T* find(const QString& id) const {
        return tarvintel_test::require<T>(dialog_, id);
    }
    bool exists(const QString& id) const { return dialog_->findChild<QWidget*>(id) != nullptr; }
    QPushButton* button(const QString& id) const { return find<QPushButton>(id); }
    QString text(const QString& id) const {
        QLabel* label = dialog_->findChild<QLabel*>(id);
        return label ? label->text() : QStringLiteral("<none: %1>").arg(id);
    }
    // The title of the empty state a tab page shows, or "" without one.
    QString empty_title(const char* page) const {
        QWidget* holder = dialog_->findChild<QWidget*>(QString::fromLatin1(page));
        QLabel* title = holder ? holder->findChild<QLabel*>(QStringLiteral("empty-state-title")) : nullptr;
        return title ? title->text() : QString();
    }
    // The endpoint tab's list, and its row whose "连接" has the id `id`.
    QListView* api_list() const { return find<QListView>(QStringLiteral("discover-api-list")); }
    QModelIndex api_row(const QString& id) const {
        QListView* list = dialog_->findChild<QListView*>(QStringLiteral("discover-api-list"));
        if (list == nullptr) return {};
        QAbstractItemModel* model = list->model();
        const QModelIndexList found = model->match(
            model->index(0, 0), tarvintel_ui::dialogs::discover::ApiListModel::IdRole, id, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    bool api_row_enabled(const QString& id) const {
        return api_row(id).data(tarvintel_ui::dialogs::discover::ApiListModel::EnabledRole).toBool();
    }
    // Brings the row into view and clicks its "连接" like a user.
    void click_api_connect(const QString& id) {
        const QModelIndex row = api_row(id);
        if (!row.isValid()) throw tarvintel_test::MissingElement(QStringLiteral("no row \"%1\"").arg(id));
        QListView* list = api_list();
        list->scrollTo(row);
        const QRect button =
            tarvintel_ui::dialogs::discover::ApiRowDelegate::button_rect(list->visualRect(row), list->font());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    }
    void choose_tab(int index) { find<QTabBar>(QStringLiteral("discover-tabs"))->setCurrentIndex(index); }
    // Where each widget sits in the dialog and how large it is, once the
    // layout has taken in whatever was just shown.
    std::vector<QRect> placed(const std::vector<const char*>& ids) const {
        QCoreApplication::sendPostedEvents();
        std::vector<QRect> result;
        for (const char* id : ids) {
            QWidget* widget = find(QString::fromLatin1(id));
            result.emplace_back(widget->mapTo(dialog_, QPoint(0, 0)), widget->size());
        }
        return result;
    }
    void close_dialog() {
        dialog_->close();
        flush_deletions();
    }

    tarvintel_test::PrivateHome home_;
    tarvintel_test::FakeAdb fake_;
    tarvintel_test::ScopedEnv adb_env_{"TARVINTEL_ADB", fake_.path()};
    FakeMdnsBrowsers browsers_;
    static std::vector<tarvintel_core::lan_scan::LocalInterface> two_interfaces() {
        return {local_interface("eth0", "192.168.7.20", 24), local_interface("wlan0", "10.1.2.3", 16)};
    }
    // These interfaces and a scan that finds nothing at once.
    static tarvintel_ui::dialogs::discover::ScanSeam quiet_seam() {
        return {two_interfaces, [](std::chrono::milliseconds, std::atomic<size_t>&, std::atomic<size_t>&) {
                    return std::vector<tarvintel_core::lan_scan::Ipv4Address>{};
                }};
    }
    ScopedScanSeam seam_{quiet_seam()};
    tarvintel_ui::AppState state_;
    DialogHostWindow window_;
    QDialog* dialog_ = nullptr;
};
