// Preloaded (LD_PRELOAD) into the built program, it plays a user: it takes
// the steps of APP_DRIVER_STEPS (separated by commas) in order, each once it
// can be taken (looked at every 50 ms):
//   NAME   click the button of that object name, once it is visible and enabled
//   ?NAME  wait until a widget of that object name is visible
// When every step has been taken it writes "done" to the file APP_DRIVER_DONE
// (when set). The program itself is not changed. See README.md beside this file.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

QWidget* visible_widget(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) return widget;
    }
    return nullptr;
}

// Takes the step when it can; false when it has to wait.
bool take(const QString& step) {
    if (step.startsWith('?')) return visible_widget(step.mid(1)) != nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button == nullptr || button->objectName() != step || !button->isVisible() || !button->isEnabled()) {
            continue;
        }
        button->click();
        return true;
    }
    return false;
}

void report_done() {
    const QString path = qEnvironmentVariable("APP_DRIVER_DONE");
    if (path.isEmpty()) return;
    QFile done(path);
    if (done.open(QIODevice::WriteOnly)) done.write("done\n");
}

void drive() {
    auto steps = std::make_shared<QStringList>(qEnvironmentVariable("APP_DRIVER_STEPS").split(',', Qt::SkipEmptyParts));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [steps, timer] {
        while (!steps->isEmpty() && take(steps->first())) steps->removeFirst();
        if (!steps->isEmpty()) return;
        timer->stop();
        report_done();
    });
    timer->start(50);
}

// Called as the application is made; the driving starts once its event loop
// runs.
void start_driving() { QMetaObject::invokeMethod(qApp, drive, Qt::QueuedConnection); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start_driving)
