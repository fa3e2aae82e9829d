/*
 * Tests the wireless pairing dialog by driving its widgets against a fake adb that records each
 * command line and replies from scripted answers. The fixture opens the dialog through
 * PairingDialog::open with a host, a port and optional links. It then reads back the inputs, the
 * error line, toasts, the log and the recorded calls. The links stand in for the opener:
 * connect_port says which connect port a browse knows for a host, and paired_only records each
 * host handed over when a pairing ends without a connection. Each run is awaited through the busy
 * state of the pair button, so checks made after a click see its outcome.
 */
#include <QLabel>

#include "adb/connect_commands.h"
#include "components/busy_button.h"
#include "connect_dialogs_support.h"
#include "dialogs/connection/pairing_dialog.h"

using namespace tarvintel_ui;
using components::ShownToast;
using components::ToastKind;
using dialogs::PairingDialog;
using Calls = std::vector<std::vector<std::string>>;

namespace {

// Exact error-line text expected when the host or port cannot form a pairing address; the cases
// below compare against it with EXPECT_EQ.
const QString kInvalidAddress = QStringLiteral("请输入有效的地址与配对端口");
const char* const kListing = "List of devices attached\n192.168.1.20:41000\tdevice\n";
// Exact error-line text expected for a code that, after its outer blanks are trimmed, is not six
// ASCII digits. Examples from the cases: 12345, 1234567, 12345a, full-width digits and 12 3456.
const QString kInvalidCode = QStringLiteral("配对码应为 6 位数字");

// The constructor registers the devices listing before any dialog opens, so the device refreshes
// that follow a successful connect already have an answer.
class PairingDialogTest : public ConnectDialogsTest {
protected:
    PairingDialogTest() { fake_.on({"devices", "-l"}, tarvintel_test::out(kListing)); }

    void open(std::optional<QString> host = QStringLiteral("192.168.1.20"), std::optional<uint16_t> port = 37123,
              dialogs::PairingLinks links = {}) {
        PairingDialog::open(&window_, state_, host, port, std::move(links));
    }
    // Links of an opener whose browse knows `connect_port` for 192.168.1.20
    // (none: it knows nothing) and that records the hand-overs it gets.
    dialogs::PairingLinks links(std::optional<uint16_t> connect_port) {
        dialogs::PairingLinks links;
        links.connect_port = [connect_port](const QString& host) {
            return host == QStringLiteral("192.168.1.20") ? connect_port : std::nullopt;
        };
        // The lambda captures this, so the fixture must outlive the dialog that holds these links.
        links.paired_only = [this](const QString& host) { handed_over_.push_back(host); };
        return links;
    }
    // Hosts passed to paired_only, in call order. It stays empty unless open received links(...),
    // and it is checked to be empty when the connect succeeded.
    std::vector<QString> handed_over_;
    // Each call to setText replaces whatever the previous case left in all three fields; nothing
    // is clicked here.
    void type(const QString& host, const QString& port, const QString& code) {
        input_of("pair-host")->setText(host);
        input_of("pair-port")->setText(port);
        input_of("pair-code")->setText(code);
    }
    QLabel* error_line() { return find<QLabel>("pair-error"); }
    // isVisibleTo(top()) judges visibility relative to the dialog, so the check does not depend on
    // whether the host window itself is on screen.
    bool error_shown() { return error_line()->isVisibleTo(top()); }
    // Polls for up to 10 seconds until the pair button leaves its busy state. It returns false on
    // timeout, and callers turn that into an ASSERT failure.
    bool wait_until_idle() {
        return QTest::qWaitFor([this] { return !find<components::BusyButton>("pair-do")->busy(); }, 10000);
    }
};

}  // namespace

// The first opening shows the given host and port, an empty code and no error. The second opening,
// with neither host nor port known, leaves the host empty and fills the port with 37201.
TEST_F(PairingDialogTest, OpensWithTheServicesHostAndPort) {
    open();
    EXPECT_EQ(top()->windowTitle(), QStringLiteral("无线调试配对"));
    EXPECT_EQ(top()->width(), 440);
    EXPECT_EQ(input_of("pair-host")->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(input_of("pair-port")->text(), QStringLiteral("37123"));
    EXPECT_EQ(input_of("pair-code")->text(), QString());
    EXPECT_EQ(input_of("pair-code")->placeholderText(), QStringLiteral("6 位配对码"));
    EXPECT_FALSE(error_shown());
    top()->close();
    // Runs the deferred deletion of the closed dialog before the second opening, so the lookups
    // that follow reach only the new one.
    flush_deletions();

    open(std::nullopt, std::nullopt);
    EXPECT_EQ(input_of("pair-host")->text(), QString());
    EXPECT_EQ(input_of("pair-port")->text(), QStringLiteral("37201"));
}

// Validation happens on click and before any adb call. A rejected input shows the error line and
// adds no call, while an accepted one starts exactly one "pair address code" run.
TEST_F(PairingDialogTest, ChecksAddressAndCodeBeforeRunning) {
    struct Case {
        QString host;
        QString port;
        QString code;
        QString error;             // empty: a run starts
        std::string pair_address;  // then adb pairs this address
        std::string sent_code;
    };
    const Case cases[] = {
        {QStringLiteral("192.168.1.20"),
         QStringLiteral("37123"),
         QStringLiteral("123456"),
         {},
         "192.168.1.20:37123",
         "123456"},
        {QStringLiteral("192.168.1.20"),
         QStringLiteral("37123"),
         QStringLiteral("  012345 "),
         {},
         "192.168.1.20:37123",
         "012345"},
        {QStringLiteral("192.168.1.20"),
         QStringLiteral("37123"),
         QStringLiteral("\u3000654321\u3000"),
         {},
         "192.168.1.20:37123",
         "654321"},
        {QStringLiteral("anything"),
         QStringLiteral("+37123"),
         QStringLiteral("123456"),
         {},
         "anything:37123",
         "123456"},
        {QStringLiteral("192.168.1.20:38000"),
         QStringLiteral("37123"),
         QStringLiteral("123456"),
         {},
         "192.168.1.20:38000",
         "123456"},
        {QStringLiteral("fe80::1"), QStringLiteral("37123"), QStringLiteral("123456"), {}, "[fe80::1]:37123", "123456"},
        {QStringLiteral("192.168.1.20"), QString(), QStringLiteral("123456"), kInvalidAddress, "", ""},
        {QString(), QStringLiteral("37123"), QStringLiteral("123456"), kInvalidAddress, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("port"), QStringLiteral("123456"), kInvalidAddress, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("37123"), QStringLiteral("12345"), kInvalidCode, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("37123"), QStringLiteral("1234567"), kInvalidCode, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("37123"), QStringLiteral("12345a"), kInvalidCode, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("37123"), QStringLiteral("１２３４５６"), kInvalidCode, "", ""},
        {QStringLiteral("192.168.1.20"), QStringLiteral("37123"), QStringLiteral("12 3456"), kInvalidCode, "", ""},
    };
    // Every pairing fails, so each dialog stays open and the log shows the run.
    fake_.on({"pair", "**"}, tarvintel_test::fail("error: protocol fault"));
    // One dialog serves every case: a failed pairing leaves it open, and type() overwrites all
    // three fields each time.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + " | " + c.port.toStdString() + " | " + c.code.toStdString());
        // Counting calls from this point lets each case check only its own adb call, and proves
        // that a rejected input added none.
        const size_t calls_before = fake_.calls().size();
        type(c.host, c.port, c.code);
        click("pair-do");
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(error_shown());
            EXPECT_EQ(error_line()->text(), c.error);
            EXPECT_EQ(fake_.calls().size(), calls_before);
            continue;
        }
        EXPECT_FALSE(error_shown());
        // Checked right after the click, while the run is still under way: the pair button is
        // disabled until it ends.
        EXPECT_FALSE(button_of("pair-do")->isEnabled());
        ASSERT_TRUE(wait_until_idle());
        // Exactly one call is expected: the failed pair, with no connect after it.
        ASSERT_EQ(fake_.calls().size(), calls_before + 1);
        // The address and the trimmed code reach adb as separate arguments after "pair".
        EXPECT_EQ(fake_.calls().back(), (std::vector<std::string>{"pair", c.pair_address, c.sent_code}));
    }
    EXPECT_EQ(new_log().find("配对失败：请输入"), std::string::npos);  // rejected inputs write no log line
}

TEST_F(PairingDialogTest, PairsThenConnectsToTheBrowsedConnectPortAndRemembersTheDevice) {
    fake_.on({"pair", "192.168.1.20:37123", "123456"},
             tarvintel_test::out("Successfully paired to 192.168.1.20:37123 [guid=adb-R58M-x]\n"));
    fake_.on({"connect", "192.168.1.20:41000"}, tarvintel_test::out("connected to 192.168.1.20:41000\n"));
    open(QStringLiteral("192.168.1.20"), 37123, links(41000));
    input_of("pair-code")->setText(QStringLiteral("123456"));
    click("pair-do");
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(toasts(),
              (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已配对，已连接 192.168.1.20:41000")}}));
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(handed_over_.empty());
    EXPECT_NE(new_log().find("[INFO] 已配对，已连接 192.168.1.20:41000"), std::string::npos) << new_log();
    // The two "devices -l" refreshes follow the connect and may come after the toast, so the test
    // waits until four calls are recorded.
    ASSERT_TRUE(wait_for_calls(4));
    EXPECT_EQ(fake_.calls(), (Calls{{"pair", "192.168.1.20:37123", "123456"},
                                    {"connect", "192.168.1.20:41000"},
                                    {"devices", "-l"},
                                    {"devices", "-l"}}));
    // Waits for background saves before reading the devices file from data_dir, otherwise the file
    // could still be unwritten.
    state_.wait_for_saves();
    const std::vector<tarvintel_core::Device> saved = tarvintel_core::load_devices(state_.data_dir);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].serial, "192.168.1.20:41000");
    EXPECT_TRUE(saved[0].last_connected.has_value());
}

// When the opener knows no connect port, only the pair runs. The toast names the pairing address,
// the host is handed to paired_only once, and no device is added to state.
TEST_F(PairingDialogTest, WithoutAKnownConnectPortThePairingAloneSucceedsAndHandsOver) {
    fake_.on({"pair", "192.168.1.20:37123", "123456"},
             tarvintel_test::out("Successfully paired to 192.168.1.20:37123 [guid=adb-R58M-x]\n"));
    open(QStringLiteral("192.168.1.20"), 37123, links(std::nullopt));
    input_of("pair-code")->setText(QStringLiteral("123456"));
    click("pair-do");
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(toasts(), (std::vector<ShownToast>{{ToastKind::Success, QStringLiteral("已配对 192.168.1.20:37123")}}));
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(handed_over_, (std::vector<QString>{QStringLiteral("192.168.1.20")}));
    EXPECT_EQ(fake_.calls(), (Calls{{"pair", "192.168.1.20:37123", "123456"}}));
    EXPECT_TRUE(state_.devices.empty());
}

// A connect that returns "failed to connect" through out(), not fail(), still counts as failed. An
// Info toast puts adb's text after the paired address, the host is handed over, and no device is
// stored.
TEST_F(PairingDialogTest, AConnectFailingAfterThePairingIsToldAndHandsOver) {
    fake_.on({"pair", "192.168.1.20:37123", "123456"},
             tarvintel_test::out("Successfully paired to 192.168.1.20:37123\n"));
    fake_.on({"connect", "192.168.1.20:41001"}, tarvintel_test::out("failed to connect to 192.168.1.20:41001\n"));
    open(QStringLiteral("192.168.1.20"), 37123, links(41001));
    input_of("pair-code")->setText(QStringLiteral("123456"));
    click("pair-do");
    ASSERT_TRUE(wait_for_toast());
    flush_deletions();
    EXPECT_EQ(toasts(),
              (std::vector<ShownToast>{
                  {ToastKind::Info, QStringLiteral("已配对 192.168.1.20:37123，但连接失败：failed to connect to "
                                                   "192.168.1.20:41001")}}));
    EXPECT_EQ(handed_over_, (std::vector<QString>{QStringLiteral("192.168.1.20")}));
    EXPECT_TRUE(state_.devices.empty());
}

// A failed pair keeps the dialog open with the button enabled again. The error line shows adb's
// trimmed text, a fixed fallback when adb printed nothing, or kPairUnsupported when adb has no
// pair command, and the same text goes to an ERROR log line.
TEST_F(PairingDialogTest, FailuresStayOpenWithTheirTextAndALogLine) {
    struct Case {
        const char* name;
        nlohmann::json pair_answer;
        nlohmann::json connect_answer;
        std::string expected;
    };
    const Case cases[] = {
        {"wrong code",
         tarvintel_test::fail("Failed: Wrong password or connection was dropped.\n"),
         {},
         "Failed: Wrong password or connection was dropped."},
        {"silent failure", tarvintel_test::fail(""), {}, "配对失败"},
        {"adb without a pair command",
         tarvintel_test::fail("adb: unknown command pair\n"),
         {},
         tarvintel_core::kPairUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case, whose path replaces state_.adb_path, so one case's answers and
        // calls cannot reach the next.
        tarvintel_test::FakeAdb fake;
        fake.on({"pair", "192.168.1.20:37123", "123456"}, c.pair_answer);
        if (!c.connect_answer.is_null()) fake.on({"connect", "192.168.1.20:37123"}, c.connect_answer);
        state_.adb_path = fake.path();
        open();
        input_of("pair-code")->setText(QStringLiteral("123456"));
        click("pair-do");
        ASSERT_TRUE(wait_until_idle());
        EXPECT_TRUE(error_shown());
        EXPECT_EQ(error_line()->text().toStdString(), c.expected);
        EXPECT_TRUE(button_of("pair-do")->isEnabled());
        EXPECT_EQ(dialogs().size(), 1u);
        EXPECT_NE(new_log().find("[ERROR] 配对失败：" + c.expected), std::string::npos) << new_log();
        // Closes and flushes so the next case opens a new dialog, and dialogs().size() again
        // counts only one.
        top()->close();
        flush_deletions();
    }
    // No failure produces a toast, and none of these runs leaves the refreshing flag set.
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(state_.refreshing);
}

// The pair answer is delayed 300 ms, so Cancel lands while the run is in flight. The dialog goes
// at once, yet the run still finishes and logs its failure.
TEST_F(PairingDialogTest, CancelClosesAndTheRunStillEndsWithItsLogLine) {
    fake_.on({"pair", "**"}, {{"stdout", "error: unable to pair"}, {"delay_ms", 300}});
    open();
    input_of("pair-code")->setText(QStringLiteral("123456"));
    click("pair-do");
    click("pair-cancel");
    flush_deletions();
    EXPECT_TRUE(dialogs().empty());
    // The log line can only appear after the delayed answer, so it is polled for up to 10 seconds
    // rather than checked once.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return new_log().find("配对失败：error: unable to pair") != std::string::npos; }, 10000));
}
