/*
 * Opens targets with xdg-open through an opener that can be swapped out. Each call checks one
 * process-wide state. A forced failure reason wins first, then any replacement opener, and
 * otherwise the program is spawned detached. A nonzero spawn error becomes a readable message.
 * set_opener swaps the replacement and returns the previous opener.
 */
#include "components/open_in_explorer.h"

#include <string>
#include <vector>

#include "base/core_error.h"
#include "process/spawn.h"

namespace tarvintel_ui::components {
namespace {

const QString kHandler = QStringLiteral("xdg-open");

QString start_detached_reporting(const QString& program, const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& argument : arguments) args.push_back(argument.toStdString());
    const int error = tarvintel_core::spawn_detached(program.toStdString(), args);
    // Zero means the spawn succeeded. Any other value is described with os_error_description.
    if (error == 0) return {};
    return QStringLiteral("无法启动 %1：%2")
        .arg(program, QString::fromStdString(tarvintel_core::os_error_description(error)));
}

void start_detached(const QString& program, const QStringList& arguments) {
    start_detached_reporting(program, arguments);
}

struct OpenerState {
    Opener replacement;  // empty: the default
    QString forced_failure;
};

// A function-local static, so the state is built on first use and shared by every call.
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
        // A replacement has no way to report failure, so this path always answers success.
        s.replacement(kHandler, arguments);
        return {};
    }
    return start_detached_reporting(kHandler, arguments);
}

Opener set_opener(Opener opener) {
    // With no replacement set, the default comes back as start_detached. Passing that back to
    // set_opener installs it as a replacement, not as the empty default.
    Opener previous = state().replacement ? std::move(state().replacement) : Opener(start_detached);
    state().replacement = std::move(opener);
    return previous;
}

void set_open_failure_for_testing(const QString& reason) { state().forced_failure = reason; }

}  // namespace tarvintel_ui::components
