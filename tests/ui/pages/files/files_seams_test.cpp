// The files page where actions meet: a listing that answers after the user
// moved on, operations on rows while another folder is being read, a gone
// device, and a status that replaces another.
#include "files_page_fixture.h"
#include "state/run_job.h"

using namespace files_test;

namespace {

const char* const kStale =
    "total 4\n"
    "-rw-rw---- 1 root sdcard_rw 5 2024-03-18 09:12 from-elsewhere.txt\n";

class FilesSeamsTest : public FilesPageTest {
public:
    // Every job has ended and its result reached the page (or was dropped).
    void drain_jobs() {
        ASSERT_TRUE(job_pool().waitForDone(30000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // An answer that ends only when release() is called.
    nlohmann::json held(const std::string& listing) { return {{"stdout", listing}, {"wait_for_file", gate_.string()}}; }
    void release() { tarvintel_test::write_file(gate_, "go"); }

    int row_of(const std::string& name) {
        for (size_t i = 0; i < page_->entries().size(); ++i) {
            if (page_->entries()[i].name == name) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    bool shows(const std::string& name) { return row_of_quietly(name) >= 0; }

    // Each operation on the row `name`: the last non-listing call it made.
    void expect_operations_on(const std::string& name, const std::string& serial, const std::string& folder) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        click_row(list(), row_of(name));
        find(QStringLiteral("files-download"))->click();
        settle();
        const Args pull = last_non_ls_call();
        ASSERT_GE(pull.size(), 4u);
        EXPECT_EQ(Args(pull.begin(), pull.begin() + 4), (Args{"-s", serial, "pull", path}));

        click_row(list(), row_of(name));
        find(QStringLiteral("files-rename"))->click();
        find<QLineEdit>(QStringLiteral("files-name"))->setText(QStringLiteral("renamed"));
        find(QStringLiteral("files-prompt-ok"))->click();
        settle();
        const std::string renamed = folder == "/" ? "/renamed" : folder + "/renamed";
        EXPECT_EQ(last_non_ls_call(), (Args{"-s", serial, "shell", "mv", "'" + path + "'", "'" + renamed + "'"}));

        click_row(list(), row_of(name));
        find(QStringLiteral("files-delete"))->click();
        button(dialogs::top_dialog(&window_), "dialog-ok")->click();
        settle();
        EXPECT_EQ(last_non_ls_call(), (Args{"-s", serial, "shell", "rm", "-f", "'" + path + "'"}));
    }

private:
    int row_of_quietly(const std::string& name) {
        for (size_t i = 0; i < page_->entries().size(); ++i) {
            if (page_->entries()[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    TempDir gates_;
    std::filesystem::path gate_ = gates_.path() / "release";
};

struct RaceCase {
    const char* name;
    // Starts the listing that will answer late, then moves on.
    std::function<void(FilesSeamsTest&)> start_and_move_on;
    std::string serial;  // what the page shows at the end
    std::string folder;
    std::string file;  // a file row of what is shown
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class ListingRaceTest : public FilesSeamsTest, public ::testing::WithParamInterface<RaceCase> {};

}  // namespace

// Whatever order the answers come in, the page shows the listing it asked
// for last, and its rows' operations act on that folder and device.
TEST_P(ListingRaceTest, ALateListingIsDroppedAndOperationsActOnWhatIsShown) {
    const RaceCase& c = GetParam();
    adb_.on({"-s", "*", "shell", "ls", "-d", "*"}, tarvintel_test::out("x\n"));
    c.start_and_move_on(*this);
    ASSERT_TRUE(wait_until([this] { return !page_->loading(); }));  // the listing asked for last
    release();
    drain_jobs();
    EXPECT_FALSE(page_->loading());
    EXPECT_EQ(page_->current_path(), c.folder);
    EXPECT_FALSE(shows("from-elsewhere.txt"));
    ASSERT_TRUE(shows(c.file));
    expect_operations_on(c.file, c.serial, c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Races, ListingRaceTest,
    ::testing::Values(RaceCase{"FolderChanged",
                               [](FilesSeamsTest& t) {
                                   t.adb_.on(ls("*", "'/sdcard/Download/'"), t.held(kStale));
                                   t.open_sdcard();
                                   click_row(t.list(), kDownload);
                                   t.find(QStringLiteral("files-crumb:0"))->click();
                               },
                               "dev1", "/", "init"},
                      RaceCase{"DeviceChanged",
                               [](FilesSeamsTest& t) {
                                   t.adb_.on(ls("dev1", "'/sdcard/'"), t.held(kStale));
                                   t.serve_listings();
                                   t.select("dev1");
                                   t.select("dev2");
                               },
                               "dev2", "/sdcard", "a.txt"},
                      RaceCase{"SameFolderListedAgain",
                               [](FilesSeamsTest& t) {
                                   t.adb_.on_sequence(
                                       ls("dev1", "'/sdcard/'"),
                                       {tarvintel_test::out(kSdcard), t.held(kStale), tarvintel_test::out(kSdcard)});
                                   t.open_sdcard();
                                   t.find<components::BusyButton>(QStringLiteral("files-refresh"))->click();
                                   // The held answer goes to the refresh; "." lists the folder
                                   // again while it runs (the refresh button waits for its own).
                                   ASSERT_TRUE(wait_until([&t] { return t.ls_calls() == 2; }));
                                   click_row(t.list(), 0);
                               },
                               "dev1", "/sdcard", "a.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Leaving /sdcard of dev1 for another device or folder, whose listing is
// held until released.
struct LeaveCase {
    const char* name;
    std::function<void(FilesSeamsTest&)> leave;
    std::string serial;  // what the page shows then
    std::string folder;
    std::string quoted_dir;  // the folder as its listing names it
};

// An operation on the file row of the old listing, or opening one of its
// folder rows, started through the page's own handler.
struct RowActionCase {
    const char* name;
    std::function<void(FilesSeamsTest&)> act;
    std::optional<QString> refusal;  // the status it is refused with
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const RowActionCase& c, std::ostream* os) { *os << c.name; }

const LeaveCase kLeaves[] = {
    {"DeviceSwitch", [](FilesSeamsTest& t) { t.select("dev2"); }, "dev2", "/sdcard", "'/sdcard/'"},
    {"FolderOpened", [](FilesSeamsTest& t) { click_row(t.list(), kDownload); }, "dev1", "/sdcard/Download",
     "'/sdcard/Download/'"},
    {"CrumbClicked", [](FilesSeamsTest& t) { t.find(QStringLiteral("files-crumb:0"))->click(); }, "dev1", "/", "'/'"},
    {"Up", [](FilesSeamsTest& t) { t.find(QStringLiteral("files-up"))->click(); }, "dev1", "/", "'/'"},
};

const RowActionCase kRowActions[] = {
    {"Delete",
     [](FilesSeamsTest& t) {
         t.page_->delete_selected();
         if (QDialog* dialog = dialogs::top_dialog(&t.window_)) button(dialog, "dialog-ok")->click();
     },
     QStringLiteral("请先选择要删除的文件或目录")},
    {"Rename",
     [](FilesSeamsTest& t) {
         t.page_->prompt_rename();
         if (t.page_->prompt() != PromptMode::Rename) return;
         t.find<QLineEdit>(QStringLiteral("files-name"))->setText(QStringLiteral("renamed"));
         t.find(QStringLiteral("files-prompt-ok"))->click();
     },
     QStringLiteral("请先选择要重命名的文件或目录")},
    {"Download", [](FilesSeamsTest& t) { t.page_->download_selected(); }, QStringLiteral("请先选择要下载的文件")},
    {"OpenRowFolder", [](FilesSeamsTest& t) { t.page_->activate_entry(kQuotedDir); }, std::nullopt},
};

class LeftRowsTest : public FilesSeamsTest,
                     public ::testing::WithParamInterface<std::tuple<LeaveCase, RowActionCase>> {};

}  // namespace

// Once the page has left a device or folder, the path bar shows where it
// went with the loading state under it, and no row of what it left can
// start anything: every adb call names only the device and folder shown.
TEST_P(LeftRowsTest, RowsOfWhatThePageLeftStartNothing) {
    const auto& [leave, action] = GetParam();
    adb_.on(ls(leave.serial, leave.quoted_dir), held(kStale));
    open_sdcard();
    click_row(list(), kFile);
    ASSERT_TRUE(page_->selected().has_value());
    const size_t calls_before = adb_.calls().size();

    leave.leave(*this);
    EXPECT_EQ(page_->current_path(), leave.folder);
    EXPECT_TRUE(page_->loading());
    EXPECT_EQ(placeholder(), QStringLiteral("正在读取设备目录"));
    EXPECT_EQ(page_->selected(), std::nullopt);
    page_->activate_entry(kFile);  // a click on the file's row as it was
    EXPECT_EQ(page_->selected(), std::nullopt);
    for (const char* id : {"files-download", "files-rename", "files-delete"}) {
        EXPECT_FALSE(find(QString::fromLatin1(id))->isEnabled()) << id;
    }

    action.act(*this);
    ASSERT_TRUE(wait_until([this] { return !page_->busy(); }));
    EXPECT_EQ(page_->status(), action.refusal);
    release();
    drain_jobs();
    const auto calls = adb_.calls();
    for (size_t i = calls_before; i < calls.size(); ++i) EXPECT_EQ(calls[i], ls(leave.serial, leave.quoted_dir));
    EXPECT_EQ(page_->current_path(), leave.folder);
    EXPECT_TRUE(shows("from-elsewhere.txt"));
}

INSTANTIATE_TEST_SUITE_P(Leaving, LeftRowsTest,
                         ::testing::Combine(::testing::ValuesIn(kLeaves), ::testing::ValuesIn(kRowActions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// With the device gone every operation says what adb said, never that the
// name could not be reached.
TEST_F(FilesSeamsTest, WithTheDeviceGoneOperationsReportAdbsWords) {
    open_sdcard();
    const std::string gone = "error: device 'dev1' not found";
    adb_.on({"-s", "dev1", "shell", "ls", "-d", "**"}, tarvintel_test::fail(gone + "\n"));
    adb_.on({"-s", "dev1", "shell", "mv", "**"}, tarvintel_test::fail(gone + "\n"));
    adb_.on({"-s", "dev1", "pull", "**"}, tarvintel_test::fail(gone + "\n"));
    struct Case {
        const char* name;
        std::function<void()> start;
        QString status;
        bool output;  // adb's words are in 查看输出
    };
    const Case cases[] = {
        {"rename",
         [this] {
             find(QStringLiteral("files-rename"))->click();
             find<QLineEdit>(QStringLiteral("files-name"))->setText(QStringLiteral("b.txt"));
             find(QStringLiteral("files-prompt-ok"))->click();
         },
         QStringLiteral("重命名 失败（退出码 1）"), true},
        {"delete",
         [this] {
             find(QStringLiteral("files-delete"))->click();
             button(dialogs::top_dialog(&window_), "dialog-ok")->click();
         },
         QStringLiteral("删除 失败：adb 命令失败 (exit=1): ") + QString::fromStdString(gone), false},
        {"download", [this] { find(QStringLiteral("files-download"))->click(); },
         QStringLiteral("下载 失败（退出码 1）"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click_row(list(), kFile);
        c.start();
        settle();
        EXPECT_EQ(page_->status(), c.status);
        auto* details = find<dialogs::OutputButton>(QStringLiteral("files-details"));
        EXPECT_EQ(details->isVisible(), c.output);
        if (c.output) {
            EXPECT_TRUE(details->output_text().contains(QString::fromStdString(gone)));
        }
    }
}

// A status and the output it came with are shown together and replaced
// together: a refusal after a failed upload does not offer the upload's output.
TEST_F(FilesSeamsTest, AStatusAndItsOutputComeAndGoTogether) {
    open_sdcard();
    adb_.on({"-s", "dev1", "shell", "ls", "-ld", "**"}, tarvintel_test::fail("ls: No such file or directory\n"));
    adb_.on({"-s", "dev1", "push", "**"}, tarvintel_test::fail("adb: error: cannot stat '/tmp/none': No such file\n"));
    find<QLineEdit>(QStringLiteral("files-upload-path"))->setText(QStringLiteral("/tmp/none"));
    find<components::BusyButton>(QStringLiteral("files-upload"))->click();
    settle();
    auto* details = find<dialogs::OutputButton>(QStringLiteral("files-details"));
    ASSERT_EQ(page_->status(), QStringLiteral("上传 失败（退出码 1）"));
    ASSERT_TRUE(details->isVisible());

    find(QStringLiteral("files-new-folder"))->click();
    find<QLineEdit>(QStringLiteral("files-name"))->setText(QStringLiteral(".."));
    find(QStringLiteral("files-prompt-ok"))->click();
    EXPECT_EQ(page_->status(), QStringLiteral("名称不能为 . 或 .."));
    EXPECT_FALSE(details->isVisible());
}
