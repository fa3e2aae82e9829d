/*
 * Formats a ScrcpyError as a Chinese prefix for its kind, followed by its detail.
 */
#include "scrcpy/error.h"

namespace scrcpy::process {

std::string ScrcpyError::fmt() const {
    switch (kind_) {
    case Kind::NotFound: return "找不到 scrcpy 可执行文件: " + detail_;
    case Kind::Spawn: return "启动 scrcpy 失败: " + detail_;
    case Kind::Io: return "scrcpy 执行出错: " + detail_;
    }
    // Reached only for a kind outside the three named ones, which then shows the bare detail.
    return detail_;
}

}  // namespace scrcpy::process
