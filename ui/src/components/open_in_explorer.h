#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvintel_ui::components {

// Starts `program` with `arguments` and returns at once; failures are dropped.
using Opener = std::function<void(const QString& program, const QStringList& arguments)>;

// Opens a folder, a file or a web address in the desktop's default handler:
// "xdg-open" with the target as its one argument, detached, not waited for.
void open_in_explorer(const QString& target);

// The same, telling whether the handler could be started: an empty text, or
// the reason it could not.
QString open_in_explorer_reporting(const QString& target);

// Replaces the opener (tests record the calls); returns the previous one. An
// empty function restores the default.
Opener set_opener(Opener opener);

// Makes every following start fail with `reason` without running anything
// (tests); an empty reason ends that.
void set_open_failure_for_testing(const QString& reason);

}  // namespace tarvintel_ui::components
