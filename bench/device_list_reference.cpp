#include "device_list_reference.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace device_list_bench {
namespace {

// A call counts as the picture when any of its arguments is exactly "screencap".
bool is_picture(const std::vector<std::string>& call) {
    return std::find(call.begin(), call.end(), "screencap") != call.end();
}

QStringList arguments(const std::vector<std::string>& call) {
    QStringList list;
    for (const std::string& arg : call) list << QString::fromStdString(arg);
    return list;
}

}  // namespace

Reference::Reference(std::string adb, std::vector<std::vector<std::string>> calls)
    : adb_(std::move(adb)), calls_(std::move(calls)) {
    auto* row = new QHBoxLayout(&window_);
    list_ = new QListWidget;
    list_->setFixedWidth(264);
    row->addWidget(list_);
    auto* panel = new QVBoxLayout;
    picture_ = new QLabel;
    picture_->setMinimumSize(400, 300);
    picture_->setAlignment(Qt::AlignCenter);
    panel->addWidget(picture_, 1);
    // One label per call, in the order of calls_, so decode finds a call's label by its index; a
    // picture call's label only reads "picture".
    for (size_t i = 0; i < calls_.size(); ++i) {
        texts_.push_back(new QLabel(QStringLiteral("—")));
        panel->addWidget(texts_.back());
    }
    row->addLayout(panel, 1);
    window_.resize(1280, 800);
    window_.show();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { collect(); });
}

void Reference::collect() {
    for (size_t i = 0; i < calls_.size(); ++i) {
        auto* process = new QProcess(this);
        ++pending_;
        connect(process, &QProcess::finished, this, [this, process, call = static_cast<int>(i)] {
            decode(call, process->readAllStandardOutput());
            process->deleteLater();
        });
        process->start(QString::fromStdString(adb_), arguments(calls_[i]));
    }
}

// The reference lives until every output it waits for is shown.
void Reference::decode(int call, const QByteArray& output) {
    Reference* self = this;
    QLabel* label = texts_[static_cast<size_t>(call)];
    const bool picture = is_picture(calls_[static_cast<size_t>(call)]);
    // Read here on the UI thread, because the worker must not touch widgets.
    const QSize area = picture_->size();
    decoders_.start([self, label, picture, area, output] {
        QImage image;
        QString text;
        if (picture) {
            image = QImage::fromData(output, "PNG").scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // For example, output "a\nb\n" gives "2 · a", and empty output gives "0 · ", since
            // value(0) of an empty list is an empty string.
            text = QStringLiteral("%1 · %2").arg(lines.size()).arg(lines.value(0));
        }
        // Queued to self, so the label updates and the pending_ decrement run on the UI thread.
        QMetaObject::invokeMethod(
            self,
            [self, label, picture, image = std::move(image), text = std::move(text)] {
                if (picture) self->picture_->setPixmap(QPixmap::fromImage(image));
                label->setText(picture ? QStringLiteral("picture") : text);
                --self->pending_;
            },
            Qt::QueuedConnection);
    });
}

}  // namespace device_list_bench
