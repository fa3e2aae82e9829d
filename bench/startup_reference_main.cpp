// The references of the start-up benchmark: a bare QApplication with the
// program's application font and a QMainWindow of the program's window size
// showing a QLabel of Chinese text at the program's body size; with the
// argument "empty", nothing; with "texts FILE", a column of plain labels
// showing the texts of FILE (as first_frame_texts_shim writes them: pixel
// size, 1 when bold, text) in their sizes. Timed like the program, through
// the first-frame shim.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstring>

#include "theme/app_font.h"

namespace {

QLabel* label_of(const QString& text, int pixel_size, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// False when the file cannot be read.
bool add_texts(const char* path, QWidget* central) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    auto* column = new QVBoxLayout(central);
    column->setSpacing(0);
    QTextStream in(&file);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) continue;
        column->addWidget(label_of(fields[2], fields[0].toInt(), fields[1] == "1", central));
    }
    column->addStretch();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvintel_ui::theme::apply_app_font();
    QMainWindow window;
    window.resize(1280, 800);
    const bool empty = argc >= 2 && std::strcmp(argv[1], "empty") == 0;
    const bool texts = argc >= 3 && std::strcmp(argv[1], "texts") == 0;
    if (texts) {
        auto* central = new QWidget(&window);
        if (!add_texts(argv[2], central)) return 1;
        window.setCentralWidget(central);
    } else if (!empty) {
        window.setCentralWidget(label_of(QStringLiteral("设备 文件 终端"), 14, false, &window));
    }
    window.show();
    return QApplication::exec();
}
