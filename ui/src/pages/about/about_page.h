#pragma once

#include "pages/deferred_page.h"

#include <cstdint>
#include <functional>
#include <variant>

#include "base/result.h"
#include "net/update_check.h"

class QLabel;

namespace tarvintel_ui::pages::about {

// What the status text next to the version shows.
struct Idle {};
struct Checking {};
struct UpToDate {};
struct Available {
    uint32_t version_code = 0;
};
struct Failed {};
using UpdateState = std::variant<Idle, Checking, UpToDate, Available, Failed>;

// The program's own version code; a greater remote code is a newer version.
inline constexpr uint32_t kCurrentVersionCode = 100;

// Product, version, the components it is built on, the homepage and the data
// folder. The update check runs once per program run, when the page is first
// shown.
class AboutPage : public DeferredPage {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr, PageBuild build = PageBuild::Now);

    // The request behind the check; runs on the job pool. Replaceable so that
    // tests never reach the network; an empty function restores the default.
    using UpdateCheck = std::function<tarvintel_core::Result<tarvintel_core::UpdateInfo>()>;
    static void set_update_check(UpdateCheck check);

    bool update_check_started() const { return update_check_started_; }

    // Applies the outcome of the check: the state, a WARN line on failure,
    // and the update dialog once for a newer version.
    void apply_update_result(const tarvintel_core::Result<tarvintel_core::UpdateInfo>& result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build() override;
    void build_ui();
    QWidget* build_header(QWidget* parent);
    void start_update_check();
    void refresh_status();

    UpdateState update_state_ = Idle{};
    bool update_check_started_ = false;
    bool update_dialog_shown_ = false;

    QLabel* status_ = nullptr;
};

}  // namespace tarvintel_ui::pages::about
