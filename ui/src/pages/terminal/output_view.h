#pragma once

#include <QTableView>

namespace tarvintel_ui::pages::terminal {

class OutputModel;

// The output area: one fixed-height row per line in the monospace font, no
// wrapping (a long line is cut at the right edge), on the terminal's own
// dark background.
class OutputView : public QTableView {
    Q_OBJECT
public:
    explicit OutputView(OutputModel* model, QWidget* parent = nullptr);

    // The font size in logical pixels; rows are 1.4 times as high.
    void set_font_px(float px);
    // Scrolls to the last row now and again after the next layout.
    void request_scroll_to_bottom();

protected:
    void updateGeometries() override;

private:
    bool scroll_pending_ = false;
};

}  // namespace tarvintel_ui::pages::terminal
