#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include "widget_lookup.h"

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

// A footer button of a dialog by its id ("dialog-ok", "dialog-cancel").
inline QPushButton* button(QDialog* dialog, const char* id) { return tarvintel_test::require<QPushButton>(dialog, id); }
