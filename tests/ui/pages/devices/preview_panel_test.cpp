#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "device/overview.h"
#include "pages/devices/preview_panel.h"
#include "pages/devices/quick_figures.h"
#include "pages/devices/screen_image.h"

namespace tarvintel_ui::pages::devices {
namespace {

// Counts the requests to lay out the widget it watches.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

ScreenPicture picture_of(QColor colour) {
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(colour);
    return ScreenPicture{image, image};
}

// One device's results, as the page holds them.
struct Collected {
    ScreenPicture picture;
    std::optional<tarvintel_core::DeviceOverview> overview;
    std::optional<std::string> overview_error;
    QuickFigures figures;

    PreviewView view() const {
        PreviewView view;
        view.device_online = true;
        view.preview = &picture;
        view.overview = &overview;
        view.overview_error = &overview_error;
        view.figures = &figures;
        return view;
    }
};

Collected collected(const std::string& model, QColor colour, float temperature, uint32_t battery) {
    Collected result;
    result.picture = picture_of(colour);
    tarvintel_core::DeviceOverview overview;
    overview.model = model;
    overview.serial = model + "-serial";
    result.overview = overview;
    result.figures.temperature = temperature;
    result.figures.memory_percent = 40;
    result.figures.battery_percent = battery;
    return result;
}

// Another device's picture, facts and figures take the places of the last
// ones: the figures floating over the screen area, longer or shorter, do not
// lay out the area (and the picture in it) again.
TEST(PreviewPanelTest, AnotherDevicesResultsDoNotLayOutTheScreenArea) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new PreviewPanel(&window);
    layout->addWidget(panel);
    window.resize(900, 700);
    window.show();
    const Collected first = collected("TV Box", Qt::red, 41.5F, 80);
    const Collected second = collected("A much longer model name", Qt::blue, 7.25F, 100);
    const auto show = [panel](const Collected& results) {
        panel->show_view(results.view());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    show(first);  // builds the figures and the grid, which sizes the section once

    auto* screen = panel->findChild<QWidget*>(QStringLiteral("preview-screen"));
    ASSERT_NE(screen, nullptr);
    LayoutRequests requests(screen);
    const QRect before = screen->geometry();
    for (const Collected* results : {&second, &first}) show(*results);
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(screen->geometry(), before);
}

}  // namespace
}  // namespace tarvintel_ui::pages::devices
