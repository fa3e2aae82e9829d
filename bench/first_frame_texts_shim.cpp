// Preloaded into the program by the start-up benchmark, once: at its first
// whole-window frame (first_frame_hook.h) writes every text the frame shows
// to the file BENCH_TEXTS_OUT, a line each: the pixel size of its font, 1
// when bold, and the text. Texts are those of the visible widgets with a
// text property and the display texts of the visible item views' rows (in
// the view's font). Then it ends the program. The reference window that
// shows these texts as plain labels tells what the frame's text alone costs.
#include <unistd.h>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QTextStream>
#include <QWidget>

#include <cstdlib>

#include "first_frame_hook.h"

namespace {

void write_text(QTextStream& out, const QFont& font, const QString& text) {
    if (text.trimmed().isEmpty()) return;
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    out << QFontInfo(font).pixelSize() << '\t' << (font.bold() ? 1 : 0) << '\t' << line << '\n';
}

void write_rows(QTextStream& out, const QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return;
    for (int row = 0; row < model->rowCount(); ++row)
        write_text(out, view.font(), model->index(row, 0).data(Qt::DisplayRole).toString());
}

}  // namespace

void on_first_frame(xcb_connection_t* c) {
    first_frame_hook::flush(c);
    const char* path = std::getenv("BENCH_TEXTS_OUT");
    QFile file(QString::fromLocal8Bit(path != nullptr ? path : ""));
    if (path == nullptr || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) _exit(3);
    QTextStream out(&file);
    for (const QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) continue;
        write_text(out, widget->font(), widget->property("text").toString());
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) write_rows(out, *view);
    }
    out.flush();
    file.close();
    _exit(file.error() == QFileDevice::NoError ? 0 : 2);
}
