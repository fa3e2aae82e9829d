/*
 * Parses the quick-command list from JSON text with nlohmann::json. The top level is an array
 * whose elements are either categories, each with its own array of commands, or bare commands; a
 * command may be an object or a five-element array. Every reader returns a Result, and the first
 * error anywhere fails the whole list. The built-in list is kept as JSON text and goes through the
 * same parser, so it must meet the same rules as a user's file.
 */
#include "terminal/quick_commands.h"

#include <nlohmann/json.hpp>

#include "base/unicode.h"

namespace tarvintel_core {
namespace {

using nlohmann::json;

// The built-in list; "terminal" values end with " \r\n", "terminalShell"
// values with " \n".
constexpr std::string_view kDefaultQuickCommands = R"json([
  {
    "name": "常用功能",
    "icon": "fluent.FluentIcons.robot",
    "type": "category",
    "expanded": true,
    "commands": [
      {
        "name": "查看连接的设备",
        "description": "列出已连接的设备",
        "icon": "fluent.FluentIcons.usb",
        "type": "terminal",
        "value": "adb devices \r\n"
      },
      {
        "name": "进入ADB Shell",
        "description": "进入设备的命令行 Shell",
        "icon": "fluent.FluentIcons.command_prompt",
        "type": "terminal",
        "value": "adb shell \r\n"
      },
      {
        "name": "ADB帮助",
        "description": "显示 adb 帮助信息",
        "icon": "fluent.FluentIcons.help",
        "type": "terminal",
        "value": "adb help \r\n"
      },
      {
        "name": "查看ADB版本",
        "description": "显示 adb 版本号",
        "icon": "fluent.FluentIcons.info",
        "type": "terminal",
        "value": "adb version \r\n"
      },
      {
        "name": "重启ADB服务",
        "description": "重启 adb 服务进程",
        "icon": "fluent.FluentIcons.refresh",
        "type": "terminal",
        "value": "adb kill-server && adb start-server \r\n"
      }
    ]
  },
  {
    "name": "系统命令",
    "icon": "fluent.FluentIcons.settings",
    "type": "category",
    "expanded": false,
    "commands": [
      {
        "name": "列出文件(详细)",
        "description": "详细列出当前目录文件",
        "icon": "fluent.FluentIcons.bulleted_list",
        "type": "terminalShell",
        "value": "ls -la \n"
      },
      {
        "name": "显示当前目录",
        "description": "显示当前工作目录",
        "icon": "fluent.FluentIcons.folder_open",
        "type": "terminal",
        "value": "pwd \r\n"
      },
      {
        "name": "查看系统信息",
        "description": "显示系统内核信息",
        "icon": "fluent.FluentIcons.pc1",
        "type": "terminalShell",
        "value": "uname -a \n"
      },
      {
        "name": "显示磁盘使用情况",
        "description": "显示各分区磁盘占用",
        "icon": "fluent.FluentIcons.hard_drive",
        "type": "terminalShell",
        "value": "df -h \n"
      }
    ]
  },
  {
    "name": "网络工具",
    "icon": "fluent.FluentIcons.wifi",
    "type": "category",
    "expanded": false,
    "commands": [
      {
        "name": "测试网络连接",
        "description": "测试网络连通性",
        "icon": "fluent.FluentIcons.globe",
        "type": "terminal",
        "value": "ping -c 4 www.baidu.com \r\n"
      },
      {
        "name": "查看网络配置",
        "description": "显示网络接口配置",
        "icon": "fluent.FluentIcons.settings",
        "type": "terminalShell",
        "value": "ifconfig \n"
      },
      {
        "name": "查看端口占用",
        "description": "列出端口占用情况",
        "icon": "fluent.FluentIcons.bulleted_list",
        "type": "terminalShell",
        "value": "netstat -tulpn \n"
      }
    ]
  },
  {
    "name": "开发工具",
    "icon": "fluent.FluentIcons.code",
    "type": "category",
    "expanded": false,
    "commands": [
      {
        "name": "Git 状态",
        "description": "显示 Git 工作区状态",
        "icon": "fluent.FluentIcons.source_control",
        "type": "terminal",
        "value": "git status \r\n"
      },
      {
        "name": "Git 日志",
        "description": "显示最近 10 条提交记录",
        "icon": "fluent.FluentIcons.history",
        "type": "terminal",
        "value": "git log --oneline -10 \r\n"
      },
      {
        "name": "Flutter 清理",
        "description": "清理 Flutter 构建产物",
        "icon": "fluent.FluentIcons.clear_formatting",
        "type": "terminal",
        "value": "flutter clean \r\n"
      },
      {
        "name": "Flutter 获取依赖",
        "description": "获取 Flutter 项目依赖",
        "icon": "fluent.FluentIcons.download",
        "type": "terminal",
        "value": "flutter pub get \r\n"
      }
    ]
  },
  {
    "name": "快捷操作",
    "icon": "fluent.FluentIcons.lightning_bolt",
    "type": "category",
    "expanded": false,
    "commands": [
      {
        "name": "弹窗显示日期",
        "description": "弹窗显示当前日期",
        "icon": "fluent.FluentIcons.calendar",
        "type": "popup",
        "value": "date"
      },
      {
        "name": "打开计算器",
        "description": "打开系统计算器",
        "icon": "fluent.FluentIcons.calculator",
        "type": "open_program",
        "value": "calc.exe"
      },
      {
        "name": "打开记事本",
        "description": "打开系统记事本",
        "icon": "fluent.FluentIcons.edit",
        "type": "open_program",
        "value": "notepad.exe"
      },
      {
        "name": "执行自定义插件",
        "description": "运行自定义插件",
        "icon": "fluent.FluentIcons.code",
        "type": "plugin",
        "value": "my_plugin_id"
      }
    ]
  },
  {
    "name": "快速清理缓存",
    "description": "清理用户缓存目录",
    "icon": "fluent.FluentIcons.clear_formatting",
    "type": "terminal",
    "value": "rm -rf ~/.cache/* \r\n"
  },
  {
    "name": "显示当前时间",
    "description": "显示当前日期与时间",
    "icon": "fluent.FluentIcons.clock",
    "type": "terminal",
    "value": "date \r\n"
  }
])json";

// nlohmann's own type names, such as "number" or "object", appear in the error messages.
const char* type_name(const json& value) { return value.type_name(); }

// Null gives the same empty value as a missing key. Example: "icon": 5 gives "invalid type for
// `icon`: number, expected a string or null".
Result<std::optional<std::string>> optional_text(const json& value, const char* field) {
    if (value.is_null()) return std::optional<std::string>();
    if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
    return CoreError::parse(std::string("invalid type for `") + field + "`: " + type_name(value) +
                            ", expected a string or null");
}

// Only the four optional fields go through here; a missing key is no error, unlike a missing name.
Result<std::optional<std::string>> optional_member(const json& object, const char* field) {
    const auto it = object.find(field);
    if (it == object.end()) return std::optional<std::string>();
    return optional_text(*it, field);
}

Result<std::string> command_name(const json* name) {
    // A null pointer stands for the object form's absent key. The array form always passes its
    // first element, so a null name there fails as a type error instead.
    if (name == nullptr) return CoreError::parse("missing field `name`");
    if (!name->is_string()) {
        return CoreError::parse(std::string("invalid type for `name`: ") + type_name(*name) + ", expected a string");
    }
    return name->get<std::string>();
}

// The command named `name` whose optional fields, in the order description,
// icon, type, value, come from `field(index, key)`.
template <class Field>
Result<QuickCommand> assemble_command(Result<std::string> name, Field&& field) {
    // The name is checked before any field, so a command with a bad name and bad fields reports
    // the name.
    if (!name) return name.error();
    QuickCommand command;
    command.name = std::move(*name);
    // fields and keys run in parallel and in the array form's order, because index i is read from
    // array element i + 1; reordering either one would break command_from_array.
    std::optional<std::string>* fields[] = {&command.description, &command.icon, &command.type, &command.value};
    const char* keys[] = {"description", "icon", "type", "value"};
    for (size_t i = 0; i < 4; ++i) {
        auto value = field(i, keys[i]);
        // The first bad field ends assembly, and later fields are not looked at.
        if (!value) return value.error();
        *fields[i] = std::move(*value);
    }
    return command;
}

Result<QuickCommand> command_from_object(const json& object) {
    const auto name_it = object.find("name");
    // Keys other than these five are ignored, and so is the index, which only the array form
    // needs.
    return assemble_command(command_name(name_it == object.end() ? nullptr : &*name_it),
                            [&](size_t, const char* key) { return optional_member(object, key); });
}

// [name, description, icon, type, value]
Result<QuickCommand> command_from_array(const json& array) {
    // Exactly five elements are required, nulls allowed for the optional ones: [name, null, null,
    // type, value] is accepted, and a four-element array is not.
    if (array.size() != 5) {
        return CoreError::parse("invalid length " + std::to_string(array.size()) + ", expected an array of 5 values");
    }
    return assemble_command(command_name(&array[0]),
                            [&](size_t i, const char* key) { return optional_text(array[i + 1], key); });
}

Result<QuickCommand> read_command(const json& value) {
    if (value.is_object()) return command_from_object(value);
    if (value.is_array()) return command_from_array(value);
    // A string, number or other scalar is neither form of command.
    return CoreError::parse(std::string("invalid type: ") + type_name(value) + ", expected a quick command");
}

bool is_category(const json& value) {
    if (!value.is_object()) return false;
    const auto commands = value.find("commands");
    // An array under "commands" makes an object a category whatever its type says. Without one,
    // type "category" does, even with no commands. Every other element is read as a command.
    if (commands != value.end() && commands->is_array()) return true;
    const auto type = value.find("type");
    return type != value.end() && type->is_string() && type->get<std::string>() == "category";
}

Result<QuickCommandCategory> read_category(const json& value, size_t position) {
    const auto name = value.find("name");
    if (name == value.end() || !name->is_string()) {
        // position is the element's zero-based index in the top-level array.
        return CoreError::parse("第 " + std::to_string(position) + " 项分类缺少 name");
    }
    QuickCommandCategory category;
    category.name = name->get<std::string>();
    // A non-string icon or a non-boolean expanded is ignored rather than reported, and the
    // category keeps its default.
    if (const auto icon = value.find("icon"); icon != value.end() && icon->is_string()) {
        category.icon = icon->get<std::string>();
    }
    if (const auto expanded = value.find("expanded"); expanded != value.end() && expanded->is_boolean()) {
        category.expanded = expanded->get<bool>();
    }
    const auto commands = value.find("commands");
    // A category without a commands key is valid and empty.
    if (commands == value.end()) return category;
    // Reached only for an object typed "category", since an array here would already have passed;
    // for example "commands": {} ends in this error.
    if (!commands->is_array()) {
        return CoreError::parse(std::string("invalid type for `commands`: ") + type_name(*commands) +
                                ", expected an array");
    }
    for (const auto& item : *commands) {
        auto command = read_command(item);
        // One bad command fails the category, and with it the whole list.
        if (!command) return command.error();
        category.commands.push_back(std::move(*command));
    }
    return category;
}

}  // namespace

std::optional<std::string> QuickCommand::trimmed_value() const {
    if (!value) return std::nullopt;
    // value is stored as written, line ending included. This returns it passed through
    // unicode::trim_end, and none when there is no value.
    return std::string(unicode::trim_end(*value));
}

Result<std::vector<QuickCommandEntry>> parse_quick_commands(std::string_view json_text) {
    json document;
    // Syntax errors throw json::exception, whose message becomes the parse error; only that
    // exception type is caught here.
    try {
        document = json::parse(json_text);
    } catch (const json::exception& e) {
        return CoreError::parse(e.what());
    }
    if (!document.is_array()) return CoreError::parse("顶层不是 JSON 数组");
    std::vector<QuickCommandEntry> entries;
    // Entries keep the file's order. Each element is tested as a category first, so an object with
    // a commands array never becomes a command.
    for (size_t i = 0; i < document.size(); ++i) {
        const json& element = document[i];
        if (is_category(element)) {
            auto category = read_category(element, i);
            if (!category) return category.error();
            entries.emplace_back(std::move(*category));
        } else {
            auto command = read_command(element);
            if (!command) return command.error();
            entries.emplace_back(std::move(*command));
        }
    }
    return entries;
}

// The same text that default_quick_commands parses.
std::string_view default_quick_commands_json() { return kDefaultQuickCommands; }

std::vector<QuickCommandEntry> default_quick_commands() {
    auto entries = parse_quick_commands(kDefaultQuickCommands);
    // A failed parse gives an empty list instead of an error. The built-in text gives seven
    // entries: five categories and two bare commands.
    return entries ? std::move(entries).value() : std::vector<QuickCommandEntry>();
}

}  // namespace tarvintel_core
