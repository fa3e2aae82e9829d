#pragma once

#include <QString>

// The checked doors to open_in_explorer for targets that come from outside
// (a network document, a setting, a device). Only these two shapes are ever
// handed to the desktop's handler; anything else is refused and nothing runs.
namespace tarvintel_ui::components {

// An absolute http or https address with a host, passed on fully encoded.
// False (nothing opened) for any other scheme (file:, javascript:, ...), a
// relative address, a bare path or text that is not a valid address.
bool open_web_address(const QString& address);

// An absolute local path, passed on as a file: URL so that the handler can
// only take it for a local file or folder. False for a relative path or an
// address of any kind.
bool open_local_path(const QString& path);

// open_local_path telling why nothing was opened: an empty text on success,
// else the reason (a path that is not absolute, or a handler that could not
// be started).
QString open_local_path_reporting(const QString& path);

}  // namespace tarvintel_ui::components
