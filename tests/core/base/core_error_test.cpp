/*
 * Pins the text that fmt shows for each CoreError constructor: a fixed template per kind with the
 * detail filled in.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/core_error.h"

using tarvintel_core::CoreError;

// command_failed trims whitespace around its output, and io shows its text with no template.
// io_errno shows the system message followed by the errno number as os error N.
TEST(CoreError, ShowsEachTemplate) {
    struct Case {
        CoreError error;
        std::string shown;
    } cases[] = {
        {CoreError::adb_not_found("x"), "找不到 adb 可执行文件: x"},
        {CoreError::command_failed(1, "  boom \n"), "adb 命令失败 (exit=1): boom"},
        {CoreError::command_failed(-1, ""), "adb 命令失败 (exit=-1): "},
        {CoreError::device_unavailable("d"), "设备未连接或不可用: d"},
        {CoreError::timeout(10), "命令执行超时（10 秒）"},
        {CoreError::agent_unavailable("a"), "设备侧助手不可用: a"},
        {CoreError::parse("p"), "解析失败: p"},
        {CoreError::discovery("m"), "服务发现失败: m"},
        {CoreError::terminal("t"), "终端错误: t"},
        {CoreError::io("本地路径不是有效的 UTF-8"), "本地路径不是有效的 UTF-8"},
        {CoreError::io_errno(ENOENT), "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.error.fmt(), c.shown);
    }
}
