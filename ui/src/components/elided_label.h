#pragma once

#include <QLabel>
#include <QString>

namespace tarvintel_ui::components {

// The one elided label of the program: a one-line plain-text label that may
// shrink to zero width and then shows its text cut at the end with "…" and
// the whole text as its tooltip. full_text() is the text as given; set it
// with set_full_text (QLabel::setText would bypass the cutting).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& full_text() const { return full_text_; }
    void set_full_text(const QString& text);

    QSize sizeHint() const override;  // of the full text
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int line_height() const;
    void update_shown_text();

    QString full_text_;
};

}  // namespace tarvintel_ui::components
