#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

#include "dialogs/connection/discover/connect.h"
#include "net/lan_devices.h"

namespace tarvintel_ui::dialogs::discover {

// The endpoint tab's result rows: per device its label, its address as the
// endpoint gave it, and the target its "连接" button connects. The buttons
// of all rows are disabled together while a connect run goes on.
class ApiListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,  // the button's id: "discover-api-connect:" + the target's address
        AddressRole,                // the second line: the address as given
        EnabledRole,                // whether the row's "连接" can be clicked
    };

    using QAbstractListModel::QAbstractListModel;

    void show(const std::vector<tarvintel_core::LanApiDevice>& devices);
    void set_connecting(bool connecting);

    const ConnectTarget& target(int row) const { return rows_[static_cast<size_t>(row)].target; }
    // Every row's target, in list order.
    std::vector<ConnectTarget> targets() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        ConnectTarget target;
        QString label;
        QString address;
    };

    std::vector<Row> rows_;
    bool connecting_ = false;
};

}  // namespace tarvintel_ui::dialogs::discover
