/*
 * Builds the thin bar under the apps page's top bar and redraws it from an OpStatus. The
 * constructor lays out a column that holds one padded row and then a 1 px separator. The row holds
 * a fixed-width progress box, an elided status label, the output button and a trailing stretch.
 * The widgets are created once; show_status only hides, shows or refills them from the status
 * fields.
 */
#include "pages/apps/apps_status_bar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "components/elided_label.h"
#include "dialogs/common/output_button.h"
#include "pages/apps/separator.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::apps {

AppsStatusBar::AppsStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("apps-status-bar"));
    auto* status_column = new QVBoxLayout(this);
    status_column->setContentsMargins(0, 0, 0, 0);
    status_column->setSpacing(0);
    auto* status_row = new QHBoxLayout;
    status_column->addLayout(status_row);
    status_row->setContentsMargins(16, 6, 16, 6);
    status_row->setSpacing(10);
    // The progress bar is wrapped in a fixed 120 px box, and show_status hides the box rather than
    // the bar, so the bar's length never depends on the row's width.
    progress_box_ = new QWidget(this);
    progress_box_->setFixedWidth(120);
    auto* progress_layout = new QHBoxLayout(progress_box_);
    progress_layout->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(progress_box_);
    progress_->setObjectName(QStringLiteral("apps-progress"));
    // A 0..0 range makes QProgressBar indeterminate, so it animates while busy without any
    // amount-done value.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_layout->addWidget(progress_);
    status_row->addWidget(progress_box_);
    status_label_ = new components::ElidedLabel(QString(), this);
    status_label_->setObjectName(QStringLiteral("apps-status"));
    // As wide as its text while the row has room, so the stretch after it
    // takes only what is left; cut with "…" when the row is narrow.
    status_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    theme::set_text_size(status_label_, 12);
    theme::set_text_role(status_label_, theme::TextRole::Accent);
    status_row->addWidget(status_label_);
    output_button_ = new dialogs::OutputButton(QStringLiteral("apps-view-output"), this);
    output_button_->setProperty("variant", QStringLiteral("ghost"));
    theme::set_text_size(output_button_, 12);
    status_row->addWidget(output_button_);
    status_row->addStretch(1);
    status_column->addWidget(separator(this));
}

void AppsStatusBar::show_status(const OpStatus& status) {
    // The whole bar, separator included, is hidden when nothing runs and there is neither a line
    // nor kept output, so an idle page loses the row.
    setVisible(status.busy || status.text.has_value() || status.output.has_value());
    progress_box_->setVisible(status.busy);
    status_label_->setVisible(status.text.has_value());
    status_label_->set_full_text(status.text.value_or(QString()));
    // The text role is set on every call, so a line that failed turns back to the accent colour
    // once a later status has failed set to false.
    theme::set_text_role(status_label_, status.failed ? theme::TextRole::Danger : theme::TextRole::Accent);
    output_button_->setVisible(status.output.has_value());
    // When there is no output, the button is only hidden and keeps whatever output it was last
    // given.
    if (status.output) output_button_->set_output(status.output->first, status.output->second);
}

}  // namespace tarvintel_ui::pages::apps
