/*
 * Tests the dialog building blocks. open_view_dialog wraps a body widget in a window-modal dialog
 * with a given title and width, always parented to the host window. The dialog-stack helpers find,
 * list and close those dialogs in the order they were opened. The remaining tests cover run_job,
 * whose result is dropped once its context widget is gone; the read-only output dialog and the
 * button that opens it; and form_field and error_text, whose labels always show their text as
 * plain text.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include <atomic>

#include "dialog_test_support.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/output_button.h"
#include "dialogs/common/output_dialog.h"
#include "dialogs/common/view_dialog.h"
#include "state/run_job.h"
#include "theme/theme.h"
#include "widget_lookup.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;

TEST(ViewDialog, AppliesTitleAndWidthAndHoldsTheBody) {
    DialogHostWindow window;
    auto* body = new QLineEdit;
    // The dialog is parented to the host window, and the body is moved inside it.
    QDialog* dialog = open_view_dialog(&window, QStringLiteral("编辑设备"), 420, body);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("编辑设备"));
    EXPECT_EQ(dialog->width(), 420);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(body->window(), dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(top_dialog(&window), dialog);
}

TEST(ViewDialog, StackedDialogsCloseTopFirstAndTheLowerOneStaysOpen) {
    DialogHostWindow window;
    auto* connect_body = new QWidget;
    QPointer<QDialog> connect = open_view_dialog(&window, QStringLiteral("连接设备"), 460, connect_body);
    // Opened from inside the first dialog, as the pairing dialog is.
    QPointer<QDialog> pairing = open_view_dialog(connect_body, QStringLiteral("无线调试配对"), 440, new QWidget);

    // Although opened from inside the connect dialog's body, pairing is parented to the host
    // window, so both dialogs share one list, oldest first.
    EXPECT_EQ(pairing->parentWidget(), &window);
    EXPECT_EQ(open_dialogs(&window), (std::vector<QDialog*>{connect, pairing}));
    EXPECT_EQ(dialog_host(pairing), &window);

    // Called from the lower dialog's body, close_top_dialog closes the topmost dialog, pairing,
    // and leaves connect open.
    close_top_dialog(connect_body);
    flush_deletions();
    EXPECT_TRUE(pairing.isNull());
    ASSERT_FALSE(connect.isNull());
    EXPECT_TRUE(connect->isVisible());
    EXPECT_EQ(top_dialog(&window), connect.data());

    QTest::keyClick(connect.data(), Qt::Key_Escape);
    flush_deletions();
    EXPECT_TRUE(connect.isNull());
    EXPECT_EQ(top_dialog(&window), nullptr);
}

TEST(ViewDialog, BodyClosingItsOwnDialogDeletesIt) {
    DialogHostWindow window;
    auto* body = new QPushButton(QStringLiteral("取消"));
    // The connection is made with body as its context. close_dialog_of closes the dialog holding
    // body, and deleting that dialog takes body with it.
    QObject::connect(body, &QPushButton::clicked, body, [body] { close_dialog_of(body); });
    QPointer<QDialog> dialog = open_view_dialog(&window, QStringLiteral("截图"), 520, body);
    QPointer<QWidget> watched = body;

    body->click();
    flush_deletions();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(watched.isNull());
}

TEST(ViewDialog, JobResultArrivingAfterCloseIsDropped) {
    DialogHostWindow window;
    struct Run {
        bool close_first;
        bool delivered;
    };
    // Left open, the job's result arrives. Closed before the job ends, body is deleted and the
    // result must be dropped.
    for (Run run : {Run{false, true}, Run{true, false}}) {
        SCOPED_TRACE(run.close_first ? "closed" : "open");
        auto* body = new QWidget;
        QPointer<QDialog> dialog = open_view_dialog(&window, QStringLiteral("进程详情"), 460, body);
        std::atomic<bool> release{false};
        bool got_result = false;
        run_job(
            body,
            [&release] {
                while (!release.load()) QThread::msleep(5);
                return 7;
            },
            [&got_result](int) { got_result = true; });

        if (run.close_first) {
            dialog->close();
            flush_deletions();
            ASSERT_TRUE(dialog.isNull());
        }
        release = true;
        // waitForDone finishes the job, and processEvents then delivers any result that was
        // queued.
        job_pool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(got_result, run.delivered);
        if (dialog) dialog->close();
        flush_deletions();
    }
}

TEST(OutputDialog, ShowsACopyOfTheWholeOutputReadOnly) {
    theme::apply_palette(theme::current_palette());
    DialogHostWindow window;
    QString output;
    // 5000 lines with markup. chop drops the last newline, so the text has exactly 5000 blocks and
    // the markup must appear literally.
    for (int i = 0; i < 5000; ++i) output += QStringLiteral("<b>line %1</b>\n").arg(i);
    output.chop(1);

    QDialog* dialog = open_output_dialog(&window, QStringLiteral("adb 输出"), output);
    // Changing the caller's string afterwards must not touch the dialog, which keeps its own copy.
    output = QStringLiteral("changed by the caller");

    auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("dialog-output"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("adb 输出"));
    EXPECT_EQ(dialog->width(), kOutputDialogWidth);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->blockCount(), 5000);
    EXPECT_EQ(text->document()->findBlockByNumber(4999).text(), QStringLiteral("<b>line 4999</b>"));
    // However long the output, the text area stays within kOutputBodyMaxHeight, and the dialog has
    // no buttons.
    EXPECT_LE(text->height(), kOutputBodyMaxHeight);
    EXPECT_EQ(text->font().pixelSize(), 12);
    EXPECT_EQ(text->palette().color(QPalette::Text), theme::to_qcolor(theme::current_palette().muted_foreground));
    EXPECT_TRUE(dialog->findChildren<QPushButton*>().isEmpty());
}

TEST(OutputButton, OpensWhatTheViewShowedWhenItWasSet) {
    DialogHostWindow window;
    auto* button = new OutputButton(QStringLiteral("proc-view-output"), &window);
    // set_output stores a title and a text; a click later opens an output dialog showing exactly
    // those.
    button->set_output(QStringLiteral("结束进程"), QStringLiteral("kill: permission denied"));
    EXPECT_EQ(button->objectName(), QStringLiteral("proc-view-output"));
    EXPECT_EQ(button->text(), QStringLiteral("查看输出"));

    button->click();
    QDialog* dialog = top_dialog(&window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("结束进程"));
    EXPECT_EQ(tarvintel_test::require<QPlainTextEdit>(dialog, QStringLiteral("dialog-output"))->toPlainText(),
              QStringLiteral("kill: permission denied"));
}

TEST(FormField, LabelAboveTheControlInSmallMutedPlainText) {
    auto* input = new QLineEdit;
    // The field becomes the input's parent, and its single label shows the markup literally, in a
    // small muted font.
    std::unique_ptr<QWidget> field(form_field(QStringLiteral("<i>名称</i>"), input));
    const QList<QLabel*> labels = field->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[0]->font().pixelSize(), 12);
    EXPECT_EQ(labels[0]->property("textRole").toString(), QStringLiteral("muted"));
    EXPECT_EQ(input->parentWidget(), field.get());

    // form_field_text adds a second label holding the value, also in plain text.
    std::unique_ptr<QWidget> serial(form_field_text(QStringLiteral("序列号"), QStringLiteral("<b>R58M</b>")));
    const QList<QLabel*> texts = serial->findChildren<QLabel*>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1]->text(), QStringLiteral("<b>R58M</b>"));
    EXPECT_EQ(texts[1]->textFormat(), Qt::PlainText);
}

TEST(ErrorText, DangerColouredPlainText) {
    // Markup in the message stays literal; the danger text role supplies the colour.
    std::unique_ptr<QLabel> label(error_text(QStringLiteral("<b>连接失败</b>")));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->property("textRole").toString(), QStringLiteral("danger"));
}
