/*
 * Collects the text a widget paints by rendering it onto a paint device whose engine records each
 * text item instead of drawing it. painted_texts builds a TextRecorder sized and scaled like the
 * widget, renders the widget into it, and moves the recorded list out. The engine writes into the
 * recorder's vector through a reference, so the recorder declares the vector before the engine;
 * this way the vector exists when the engine is constructed.
 */
#include "painted_text.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

namespace tarvintel_test::ui_walk {
namespace {

// A paint engine that draws nothing and keeps every text item with its
// place. It claims every feature, so the painter hands it texts untransformed
// and keeps the transform in its own state.
class TextRecordingEngine : public QPaintEngine {
public:
    explicit TextRecordingEngine(std::vector<PaintedText>& texts) : QPaintEngine(AllFeatures), texts_(texts) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        // The painter's world transform maps the coordinates the text item arrives in to the
        // widget's coordinates; the engine's own state is ignored.
        const QTransform to_widget = painter()->worldTransform();
        // The box starts at the baseline's x, reaches the ascent above and the descent below, and
        // is as wide as the text's advance.
        const QRectF box(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        std::optional<QRectF> clip;
        // The clip is mapped with the same transform as the box, and stays empty when the painter
        // does no clipping.
        if (painter()->hasClipping()) clip = to_widget.mapRect(painter()->clipBoundingRect());
        texts_.push_back({item.text(), item.font(), to_widget.mapRect(box), to_widget.map(baseline).y(), clip});
    }

private:
    std::vector<PaintedText>& texts_;
};

// A device of the widget's size and fonts' resolution that records texts.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget* widget) : widget_(widget), engine_(texts_) {}

    // paintEngine is const but hands out the engine, which is why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintedText> take() { return std::move(texts_); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return widget_->width();
        case PdmHeight: return widget_->height();
        // Millimetres are pixels × 25.4 / dpi in integer arithmetic; for example, 960 px at 96 dpi
        // gives 254 mm.
        case PdmWidthMM: return widget_->width() * 254 / (10 * widget_->logicalDpiX());
        case PdmHeightMM: return widget_->height() * 254 / (10 * widget_->logicalDpiY());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return widget_->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return widget_->logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        // With a device pixel ratio of 1, this value is the scale factor itself.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget* widget_;
    std::vector<PaintedText> texts_;
    mutable TextRecordingEngine engine_;
};

}  // namespace

std::vector<PaintedText> painted_texts(QWidget* widget) {
    TextRecorder recorder(widget);
    // Without the DrawChildren flag, children are not painted and their texts are not collected;
    // the window background is drawn.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return recorder.take();
}

}  // namespace tarvintel_test::ui_walk
