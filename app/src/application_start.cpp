#include "application_start.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarvintel_app {
namespace {

// The context's strings are Qt's literals, which outlive the program.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

QtMessageHandler previous_handler = nullptr;
std::vector<HeldMessage> held_messages;

// Qt's warnings before the fatal one say what went wrong ("could not connect
// to display"); the fatal one only adds advice and the plugin list.
QString failure_reason(const QString& fatal_text) {
    QStringList reasons;
    for (const HeldMessage& message : held_messages) reasons << message.text.trimmed();
    reasons.removeAll(QString());
    if (!reasons.isEmpty()) return reasons.join("; ");
    return fatal_text.section('\n', 0, 0).trimmed();
}

void hold_or_fail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held_messages.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    std::fprintf(stderr, "Failed to open window\n%s\n", failure_reason(text).toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> create_application(int& argc, char** argv) {
    previous_handler = qInstallMessageHandler(hold_or_fail);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous_handler);
    for (const HeldMessage& message : held_messages) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
    held_messages.clear();
    return app;
}

}  // namespace tarvintel_app
