#include "components/open_in_explorer.h"

#include <QProcess>

namespace tarvintel_ui::components {
namespace {

const QString kHandler = QStringLiteral("xdg-open");

QString start_detached_reporting(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached()) return {};
    const QString reason = process.errorString();
    return reason.isEmpty() ? QStringLiteral("无法启动 %1").arg(program) : reason;
}

void start_detached(const QString& program, const QStringList& arguments) {
    start_detached_reporting(program, arguments);
}

struct OpenerState {
    Opener replacement;  // empty: the default
    QString forced_failure;
};

OpenerState& state() {
    static OpenerState opener;
    return opener;
}

}  // namespace

void open_in_explorer(const QString& target) { open_in_explorer_reporting(target); }

QString open_in_explorer_reporting(const QString& target) {
    OpenerState& s = state();
    if (!s.forced_failure.isEmpty()) return s.forced_failure;
    const QStringList arguments{target};
    if (s.replacement) {
        s.replacement(kHandler, arguments);
        return {};
    }
    return start_detached_reporting(kHandler, arguments);
}

Opener set_opener(Opener opener) {
    Opener previous = state().replacement ? std::move(state().replacement) : Opener(start_detached);
    state().replacement = std::move(opener);
    return previous;
}

void set_open_failure_for_testing(const QString& reason) { state().forced_failure = reason; }

}  // namespace tarvintel_ui::components
