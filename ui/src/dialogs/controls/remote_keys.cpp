/*
 * Holds one look per RemoteKey in a table indexed by the key's value. The rows must therefore stay
 * in RemoteKey order, and the array has exactly kRemoteKeyCount of them.
 */
#include "dialogs/controls/remote_keys.h"

#include <array>

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::kRemoteKeyCount;
using tarvintel_core::RemoteKey;

// In RemoteKey order. The minus of the volume and channel keys is U+2212.
constexpr std::array<RemoteKeyLook, kRemoteKeyCount> kLooks{{
    {"电源", "电源", 60, false},
    {"主页", "主页", 60, false},
    {"返回", "返回", 60, false},
    {"菜单", "菜单", 60, false},
    {"设置", "设置", 60, false},
    {"上", "上", 60, false},
    {"下", "下", 60, false},
    {"左", "左", 60, false},
    {"右", "右", 60, false},
    {"确定", "OK", 60, false},
    {"回车", nullptr, 0, false},
    {"音量+", "音量+", 64, true},
    {"音量\u2212", "音量\u2212", 64, true},
    {"静音", "静音", 64, false},
    {"频道+", "频道+", 64, true},
    {"频道\u2212", "频道\u2212", 64, true},
    {"播放/暂停", "播放/暂停", 64, false},
    {"信息", "信息", 60, false},
    {"电视", "电视", 60, false},
    {"指南", "指南", 60, false},
    {"TV 输入", "TV 输入", 64, false},
    {"睡眠", "睡眠", 60, false},
    {"唤醒", "唤醒", 60, false},
    {"0", "0", 60, false},
    {"1", "1", 60, false},
    {"2", "2", 60, false},
    {"3", "3", 60, false},
    {"4", "4", 60, false},
    {"5", "5", 60, false},
    {"6", "6", 60, false},
    {"7", "7", 60, false},
    {"8", "8", 60, false},
    {"9", "9", 60, false},
    {"删除", "删除", 60, false},
}};

}  // namespace

// at() throws std::out_of_range for a value past the table rather than read beyond it. The
// returned reference points into the static table and stays valid.
const RemoteKeyLook& remote_key_look(RemoteKey key) { return kLooks.at(static_cast<size_t>(key)); }

// Every entry has a label, even the one whose face is null.
const char* key_label(RemoteKey key) { return remote_key_look(key).label; }

}  // namespace tarvintel_ui::dialogs
