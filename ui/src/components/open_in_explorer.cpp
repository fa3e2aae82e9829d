#include "components/open_in_explorer.h"

#include <QProcess>

namespace tarvintel_ui::components {
namespace {

void start_detached(const QString& program, const QStringList& arguments) {
    QProcess::startDetached(program, arguments);
}

Opener& current_opener() {
    static Opener opener = start_detached;
    return opener;
}

}  // namespace

void open_in_explorer(const QString& target) {
    current_opener()(QStringLiteral("xdg-open"), QStringList{target});
}

Opener set_opener(Opener opener) {
    Opener previous = std::move(current_opener());
    current_opener() = opener ? std::move(opener) : Opener(start_detached);
    return previous;
}

}  // namespace tarvintel_ui::components
