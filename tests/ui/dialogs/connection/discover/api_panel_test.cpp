/*
 * Tests the discover dialog's API tab, where an address field and a fetch button query an HTTP
 * endpoint and the usable entries appear as rows of one list view, with errors shown in an error
 * bar. Each test uses the fixture's local HttpTestServer, which answers every request with
 * whatever status and body answer() last set. A test sets the answer, opens the dialog, picks tab
 * 1, then calls fetch() and wait_until_fetched(). The fetch button turning enabled again marks the
 * end of a fetch. Results are checked through model roles, the saved settings, widget geometry and
 * the log text.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSet>

#include "components/error_bar.h"
#include "dialogs/connection/discover/discover_test_support.h"
#include "http_test_server.h"
#include "store/settings.h"

using namespace tarvintel_ui;
using namespace tarvintel_ui::dialogs;
using tarvintel_test::HttpTestServer;

namespace {

const char* const kThreeEntries = R"({"data": [
    {"title": "Bench A", "drive_ip": "10.0.0.8"},
    {"name": "Loopback", "ip": "127.0.0.5"},
    {"ip": "192.168.1.9:5556"},
    {"addr": " 192.168.1.20 "}
]})";

// `count` boards titled "Board N", at 10.1.x.y.
std::string address_of(int board) {
    return "10.1." + std::to_string(board / 250) + "." + std::to_string(board % 250 + 1);
}
std::string boards(int count) {
    std::string entries;
    for (int board = 0; board < count; ++board) {
        // A comma goes before every entry but the first, so boards(0) is "[]" and boards(2) is two
        // objects titled "Board 0" and "Board 1".
        entries += (board == 0 ? "" : ",") + std::string(R"({"title": "Board )") + std::to_string(board) +
                   R"(", "ip": ")" + address_of(board) + "\"}";
    }
    return "[" + entries + "]";
}

// The number of colours in `image`, up to a few.
int colours_in(const QImage& image) {
    // Both loops stop once four distinct pixels are seen, so the result is at most 4; callers only
    // need to know whether a region holds more than one colour.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 4; ++y) {
        for (int x = 0; x < image.width() && seen.size() < 4; ++x) seen.insert(image.pixel(x, y));
    }
    return static_cast<int>(seen.size());
}

// An endpoint on 127.0.0.1 answering every request with one response.
class DiscoverApiTest : public DiscoverDialogTest {
protected:
    // The server's handler reads these fields on each request, so a new answer applies from the
    // next fetch on.
    void answer(int status, const std::string& body) {
        status_ = status;
        body_ = body;
    }
    void fetch(const QString& address) {
        // Setting the text and then clicking starts the fetch; from then until it finishes, the
        // fetch button stays disabled.
        find<QLineEdit>(QStringLiteral("discover-api-url"))->setText(address);
        QTest::mouseClick(button("discover-api-fetch"), Qt::LeftButton);
    }
    void wait_until_fetched() {
        // The fetch button becomes enabled again once the fetch ends, whether it succeeded or
        // failed; the wait gives up after 15 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button("discover-api-fetch")->isEnabled(); }, 15000));
    }
    QString error_bar() const {
        // Returns an empty string when the API page has no ErrorBar child, which is how the tests
        // see "no error".
        auto* bar = find(QStringLiteral("discover-page-api"))->findChild<components::ErrorBar*>();
        return bar ? bar->message() : QString();
    }
    // Tests delete this file and then check whether it reappears, to tell whether a fetch saved
    // the settings.
    std::filesystem::path settings_file() const { return state_.data_dir / "settings.json"; }

    int status_ = 200;
    std::string body_;
    // Declared after status_ and body_, so both are initialised before the server can call this
    // handler; the reason phrase is "OK" only for status 200.
    HttpTestServer server_{[this](const tarvintel_test::HttpTestRequest&) {
        return HttpTestServer::response(status_, status_ == 200 ? "OK" : "Error", body_);
    }};
};

}  // namespace

TEST_F(DiscoverApiTest, TheInputStartsWithTheSavedAddressOrTheBuiltInOne) {
    struct Case {
        std::optional<std::string> saved;
        QString shown;
    };
    const Case cases[] = {
        {std::nullopt, QString::fromLatin1(tarvintel_core::kDefaultApiUrl)},
        {"   ", QString::fromLatin1(tarvintel_core::kDefaultApiUrl)},
        {" http://10.0.0.2/index/ip ", QStringLiteral("http://10.0.0.2/index/ip")},
    };
    // Each case opens a fresh dialog, so the input is filled from that case's saved address; a
    // blank saved value falls back to the built-in default, and the placeholder is always that
    // default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.value_or("<none>"));
        state_.settings.api_url = c.saved;
        open_dialog();
        auto* input = find<QLineEdit>(QStringLiteral("discover-api-url"));
        EXPECT_EQ(input->text(), c.shown);
        EXPECT_EQ(input->placeholderText(), QString::fromLatin1(tarvintel_core::kDefaultApiUrl));
        close_dialog();
    }
}

TEST_F(DiscoverApiTest, FetchSavesTheTrimmedAddressAndListsTheUsableEntries) {
    answer(200, kThreeEntries);
    open_dialog();
    choose_tab(1);
    EXPECT_EQ(empty_title("discover-page-api"), QStringLiteral("尚未获取设备"));
    const std::string url = server_.url("/index/ip");
    const std::string before = log_text();

    // The surrounding spaces check that the address is trimmed before it is used and saved.
    fetch(QStringLiteral("  %1  ").arg(QString::fromStdString(url)));
    EXPECT_FALSE(button("discover-api-fetch")->isEnabled());
    EXPECT_EQ(text("discover-api-fetching"), QStringLiteral("正在获取设备…"));
    // The in-memory setting is updated as soon as the click is handled, while the file is written
    // in the background; wait_for_saves() lets the reload see that write.
    EXPECT_EQ(state_.settings.api_url, url);
    state_.wait_for_saves();
    EXPECT_EQ(tarvintel_core::Settings::load_from(state_.data_dir).api_url, url);
    wait_until_fetched();

    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].target, "/index/ip");
    // The count text reads "2 in all (2 unusable filtered)": four entries arrive and two survive.
    EXPECT_EQ(text("discover-api-count"), QStringLiteral("共 2 台（已过滤 2 台不可用）"));
    // Row ids take the default port 5555 when an entry gives none.
    ASSERT_TRUE(api_row(QStringLiteral("discover-api-connect:10.0.0.8:5555")).isValid());
    ASSERT_TRUE(api_row(QStringLiteral("discover-api-connect:192.168.1.20:5555")).isValid());
    QStringList texts;
    QAbstractItemModel* rows = api_list()->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        texts << rows->index(row, 0).data().toString()
              << rows->index(row, 0).data(discover::ApiListModel::AddressRole).toString();
    }
    // The untitled entry shows its address as its label, so its display text and its AddressRole
    // are the same.
    EXPECT_EQ(texts.join('|').toStdString(), "Bench A|10.0.0.8|192.168.1.20|192.168.1.20");
    EXPECT_NE(log_since(before).find("[INFO] 接口发现：共 4 台，过滤 2 台不可用，可用 2 台"), std::string::npos)
        << log_since(before);

    // The same address again writes no settings file.
    std::filesystem::remove(settings_file());
    fetch(QString::fromStdString(url));
    wait_until_fetched();
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(DiscoverApiTest, ABlankAddressShowsOnlyTheErrorAndTheNextFetchReplacesIt) {
    answer(200, kThreeEntries);
    open_dialog();
    choose_tab(1);
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    const auto settings_before = state_.settings;

    // A blank address never reaches the server (the request count stays 1), leaves the settings as
    // they were, and removes the earlier list.
    fetch(QStringLiteral("   "));
    EXPECT_EQ(error_bar(), QStringLiteral("请输入接口地址"));
    EXPECT_FALSE(exists(QStringLiteral("discover-api-list")));
    EXPECT_EQ(state_.settings, settings_before);
    EXPECT_EQ(server_.requests().size(), 1u);

    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    // A successful fetch clears the earlier error and brings the list back.
    EXPECT_EQ(error_bar(), QString());
    EXPECT_TRUE(exists(QStringLiteral("discover-api-list")));
}

TEST_F(DiscoverApiTest, FailuresShowTheClientsTextAndLogIt) {
    struct Case {
        int status;
        std::string body;
        std::string shown;
    };
    const Case cases[] = {
        {500, "{}", "解析失败: 接口返回 HTTP 状态码 500"},
        {200, "{\"list\": []}", "解析失败: 接口返回 JSON 既不是数组，也不含 data 数组"},
    };
    // A successful fetch first makes sure a list exists, so each failure case shows that the
    // failure removes it.
    answer(200, kThreeEntries);
    open_dialog();
    choose_tab(1);
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        answer(c.status, c.body);
        const std::string before = log_text();
        fetch(QString::fromStdString(server_.url("/index/ip")));
        wait_until_fetched();
        EXPECT_EQ(error_bar(), QString::fromStdString(c.shown));
        EXPECT_FALSE(exists(QStringLiteral("discover-api-list")));
        // The same client text that appears in the error bar must also be logged as an ERROR line.
        EXPECT_NE(log_since(before).find("[ERROR] 接口发现失败：" + c.shown), std::string::npos) << log_since(before);
    }
}

TEST_F(DiscoverApiTest, ResultsMoveNoField) {
    std::string entries;
    for (int host = 1; host <= 12; ++host) {
        entries += (entries.empty() ? "" : ",") + std::string(R"({"ip": "10.0.0.)") + std::to_string(host) + "\"}";
    }
    answer(200, "[" + entries + "]");
    open_dialog();
    choose_tab(1);
    const std::vector<const char*> fields = {"discover-tabs", "discover-api-url", "discover-api-fetch"};
    // The rectangles of the tabs, input and button, plus the dialog size, are recorded before the
    // fetch and compared once the list is shown.
    const std::vector<QRect> before = placed(fields);
    const QSize dialog_size = dialog_->size();

    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tarvintel_test::shown_in(dialog_, QStringLiteral("discover-api-list"), dialog_); }, 5000));
    EXPECT_EQ(placed(fields), before);
    EXPECT_EQ(dialog_->size(), dialog_size);
}

// A rack's worth of boards: every entry is a row of the one list, in order,
// with no widget per row and the list no higher than its limit; the last
// row scrolls into view and is painted.
TEST_F(DiscoverApiTest, FiveThousandDevicesAreRowsOfOneList) {
    answer(200, boards(2));
    open_dialog();
    choose_tab(1);
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    // The widget count after two rows is the baseline; if 5000 rows give the same count, the rows
    // are model rows drawn by a delegate rather than child widgets.
    const qsizetype widgets_for_two = find(QStringLiteral("discover-page-api"))->findChildren<QWidget*>().size();

    answer(200, boards(5000));
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    EXPECT_EQ(text("discover-api-count"), QStringLiteral("共 5000 台（已过滤 0 台不可用）"));
    QAbstractItemModel* rows = api_list()->model();
    ASSERT_EQ(rows->rowCount(), 5000);
    EXPECT_EQ(rows->index(0, 0).data(discover::ApiListModel::IdRole).toString(),
              QStringLiteral("discover-api-connect:10.1.0.1:5555"));
    const QModelIndex last = rows->index(4999, 0);
    EXPECT_EQ(last.data(discover::ApiListModel::IdRole).toString().toStdString(),
              "discover-api-connect:" + address_of(4999) + ":5555");
    EXPECT_EQ(last.data().toString(), QStringLiteral("Board 4999"));
    EXPECT_EQ(last.data(discover::ApiListModel::AddressRole).toString().toStdString(), address_of(4999));
    EXPECT_EQ(find(QStringLiteral("discover-page-api"))->findChildren<QWidget*>().size(), widgets_for_two);

    QListView* list = api_list();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The scroll is repeated inside the wait until the list is visible and the last row's
            // rectangle lies within the viewport.
            list->scrollToBottom();
            return list->isVisible() && list->viewport()->rect().contains(list->visualRect(last));
        },
        5000));
    EXPECT_LE(list->height(), 280);
    const QRect row = list->visualRect(last);
    // The left half of the last row, less the gap below it, is grabbed; more than one colour there
    // shows that the label was actually painted.
    const QRect text_area(row.left(), row.top(), row.width() / 2, row.height() - discover::ApiRowDelegate::kRowGap);
    EXPECT_GT(colours_in(list->viewport()->grab(text_area).toImage()), 1);
}

TEST_F(DiscoverApiTest, AnEndpointWithNoUsableEntrySaysSo) {
    // The unspecified address, an IPv6 loopback, a host name and a bare number all yield no usable
    // entry.
    answer(200, R"([{"ip": "0.0.0.0"}, {"ip": "::1"}, {"ip": "phone.lan"}, 7])");
    open_dialog();
    choose_tab(1);
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    // With nothing usable, the empty state replaces the list, and no connect-all button is
    // created.
    EXPECT_EQ(empty_title("discover-page-api"), QStringLiteral("未获取到可用设备"));
    EXPECT_FALSE(exists("discover-api-connect-all"));
}

// A label with control characters in it (a bell, a line break) reads on one
// line, each shown as U+FFFD, and its row is as high as a plain label's.
TEST_F(DiscoverApiTest, ControlCharactersOfALabelShowAsReplacementsOnOneLine) {
    answer(200, R"({"data": [{"title": "客厅\u0007电视\n二楼", "ip": "10.0.0.8"},
                             {"title": "客厅电视二楼", "ip": "10.0.0.9"}]})");
    open_dialog();
    choose_tab(1);
    fetch(QString::fromStdString(server_.url("/index/ip")));
    wait_until_fetched();
    const QModelIndex odd = api_row(QStringLiteral("discover-api-connect:10.0.0.8:5555"));
    const QModelIndex plain = api_row(QStringLiteral("discover-api-connect:10.0.0.9:5555"));
    ASSERT_TRUE(odd.isValid() && plain.isValid());
    EXPECT_EQ(odd.data().toString(), QStringLiteral("客厅\uFFFD电视\uFFFD二楼"));
    EXPECT_EQ(api_list()->visualRect(odd).height(), api_list()->visualRect(plain).height());
}
