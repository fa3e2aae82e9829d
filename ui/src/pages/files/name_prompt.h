#pragma once

#include <QFrame>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvintel_ui::pages::files {

enum class PromptMode : uint8_t { None = 0, NewFolder = 1, Rename = 2 };

// The bar of the files page that asks for a name: a new folder's, or a new
// name for the selected entry. Enter or "确定" confirms, "取消" cancels; the
// page decides what the name does.
class NamePrompt : public QFrame {
    Q_OBJECT
public:
    explicit NamePrompt(QWidget* parent = nullptr);

    // Starts asking with `text` in the input, all of it selected, so typing
    // replaces it and Enter confirms it instead of clicking the button that
    // opened the prompt again.
    void ask(const QString& text);
    QString name() const;
    // Shown for any mode but None, its label saying which name it asks for.
    void show_mode(PromptMode mode);

signals:
    void confirmed();
    void cancelled();

private:
    QLabel* label_ = nullptr;
    QLineEdit* input_ = nullptr;
};

}  // namespace tarvintel_ui::pages::files
