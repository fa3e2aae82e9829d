#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "components/elided_label.h"
#include "dialog_test_support.h"
#include "fake_adb_scenario.h"
#include "pages/devices/devices_page.h"
#include "pages/devices/screen_image.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "test_env.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using tarvintel_test::FakeAdb;
using tarvintel_test::sample_answer;
using tarvintel_ui::pages::devices::DevicesPage;

namespace {

// Counts, for every widget of the application, the requests to lay it out
// again and the changes a repolish brings (style, palette, font).
class RelayoutWatch : public QObject {
public:
    RelayoutWatch() { qApp->installEventFilter(this); }
    ~RelayoutWatch() override { qApp->removeEventFilter(this); }

    // "object name: event" of every event seen, with how often.
    std::map<std::string, int> seen;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const char* kind = nullptr;
        switch (event->type()) {
        case QEvent::LayoutRequest: kind = "layout request"; break;
        case QEvent::StyleChange: kind = "style change"; break;
        case QEvent::PaletteChange: kind = "palette change"; break;
        case QEvent::FontChange: kind = "font change"; break;
        case QEvent::Polish: kind = "polish"; break;
        default: return false;
        }
        if (watched->isWidgetType()) ++seen[name_of(watched) + ": " + kind];
        return false;
    }

private:
    // The object name, or that of the nearest named ancestor.
    static std::string name_of(QObject* object) {
        std::string path;
        for (QObject* o = object; o != nullptr; o = o->parent()) {
            if (!o->objectName().isEmpty()) return o->objectName().toStdString() + path;
            path = " > " + std::string(o->metaObject()->className()) + path;
        }
        return path;
    }
};

const std::pair<std::string, int> kMemory{"MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 400 kB\n", 0};
const std::pair<std::string, int> kMissing{"", 1};

// The devices page over a stand-in adb whose online device R58M answers with
// a picture, its properties and figures; the first two samples read
// 36.5 °C, every later one 37.0 °C.
class PreviewBurstTest : public ::testing::Test {
protected:
    PreviewBurstTest() {
        QImage image(8, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        const std::string png = (fake_.dir() / "shot.png").string();
        image.save(QString::fromStdString(png), "PNG");
        fake_.on({"-s", "R58M", "exec-out", "screencap", "-p"}, {{"stdout_file", png}});
        fake_.on({"-s", "R58M", "shell", "getprop"},
                 tarvintel_test::out("[ro.product.model]: [Galaxy S10]\n[ro.build.version.release]: [12]\n"));
        fake_.on({"-s", "R58M", "shell", "*thermal_zone1*dumpsys battery*"},
                 sample_answer({kMemory, {"36540\n", 0}, kMissing, kMissing, {"  level: 80\n  scale: 100\n", 0}}));
        fake_.on({"-s", "R58M", "shell", "cat /proc/meminfo"}, tarvintel_test::out(kMemory.first));  // the overview's
        fake_.on_sequence({"-s", "R58M", "shell", "*/proc/meminfo*"},
                          {sample_answer({kMemory, {"36540\n", 0}}), sample_answer({kMemory, {"37000\n", 0}})});
        fake_.otherwise(tarvintel_test::out(""));
        state_.adb_path = fake_.path();
        state_.data_dir = home_.data_dir();
        auto* layout = new QVBoxLayout(&window_);
        page_ = new DevicesPage(state_, &window_);
        layout->addWidget(page_);
        tarvintel_test::require<QTimer>(page_, QStringLiteral("devices-watch"))->stop();
    }

    ~PreviewBurstTest() override { job_pool().waitForDone(30000); }

    QString figure(const char* key) {
        QWidget* pill = tarvintel_test::require<QWidget>(page_, QStringLiteral("preview-figure:") + QLatin1String(key));
        return tarvintel_test::require<QLabel>(pill, QStringLiteral("figure-text"))->text();
    }

    // Waits for every job and for what its result asks to be done, also
    // what that posts in turn (a layout asking for the one above it).
    static bool settle() {
        if (!job_pool().waitForDone(15000)) return false;
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return true;
    }

    tarvintel_test::PrivateHome home_;
    FakeAdb fake_;
    AppState state_;
    DialogHostWindow window_;
    DevicesPage* page_ = nullptr;
};

// Collections whose picture, information and figures come back as they
// were, but for the temperature the second time: while the capture's button
// shows its loading state and back and the new picture is drawn, nothing of
// the window is laid out again but the pill of a figure that changed, and
// nothing is restyled.
TEST_F(PreviewBurstTest, ABurstOfResultsLaysOutOnlyWhatChanged) {
    state_.apply_device_scan(tarvintel_core::parse_device_list("List of devices attached\nR58M device\n"));
    state_.notify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure("battery") == QStringLiteral("80%"); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tarvintel_test::shown_in(page_, QStringLiteral("preview-info-grid"), page_); }, 15000));
    ASSERT_TRUE(settle());
    ASSERT_EQ(figure("temperature"), QStringLiteral("36.5°C"));

    const struct {
        const char* temperature;
        std::set<std::string> laid_out;
    } bursts[] = {
        {"36.5°C", {}},
        // The pill measures its new text, the row takes the pill's new
        // width, and the holder the row floats in stops the request.
        {"37.0°C",
         {"preview-figure:temperature: layout request", "preview-figures: layout request",
          "preview-figures-holder: layout request"}},
    };
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.temperature);
        RelayoutWatch watch;
        page_->collect_device_data();
        ASSERT_TRUE(settle());
        ASSERT_EQ(figure("temperature"), QString::fromUtf8(burst.temperature));
        std::set<std::string> seen;
        for (const auto& [what, count] : watch.seen) seen.insert(what);
        EXPECT_EQ(seen, burst.laid_out);
    }
}

}  // namespace
