#pragma once

#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QThreadPool>
#include <QWidget>

#include <string>
#include <vector>

// The plain counterpart of the devices page in the device-list benchmark: a
// QListWidget of the same rows beside a panel of QLabels. A new current row
// starts, through QProcess, the same adb calls the program made for its
// click, against the same stand-in; each output is decoded on a worker
// thread (the picture decoded and scaled to its label, each text's lines
// split and its first line kept) and shown in its label on the UI thread.
namespace device_list_bench {

class Reference : public QObject {
public:
    Reference(std::string adb, std::vector<std::vector<std::string>> calls);

    QListWidget* list() { return list_; }
    // Outputs of the calls started for the current row that are not shown yet.
    int pending() const { return pending_; }

private:
    void collect();
    void decode(int call, const QByteArray& output);

    std::string adb_;
    std::vector<std::vector<std::string>> calls_;
    QWidget window_;
    QListWidget* list_ = nullptr;
    QLabel* picture_ = nullptr;
    std::vector<QLabel*> texts_;
    int pending_ = 0;
    // Its own, as the program's jobs have theirs: the program keeps Qt's
    // global pool for the painter's fills.
    QThreadPool decoders_;
};

}  // namespace device_list_bench
