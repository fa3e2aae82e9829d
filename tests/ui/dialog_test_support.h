#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// A shown main window for the dialog tests to stack dialogs over.
class DialogHostWindow : public QWidget {
public:
    DialogHostWindow() {
        resize(800, 600);
        show();
    }
};

// Runs the deletions that closed dialogs have scheduled.
inline void flush_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
