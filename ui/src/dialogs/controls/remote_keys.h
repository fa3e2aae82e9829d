#pragma once

#include <cstdint>

#include "adb/power.h"

// How the virtual remote shows each key of RemoteKey.
namespace tarvintel_ui::dialogs {

struct RemoteKeyLook {
    const char* label;  // names the key in messages
    const char* face;   // the button's text; null for a key without a button
    int width;          // px
    bool repeats;       // sends again while held
};

const RemoteKeyLook& remote_key_look(tarvintel_core::RemoteKey key);

// The key's name in messages: "确定" for the centre key whose face is "OK".
const char* key_label(tarvintel_core::RemoteKey key);

}  // namespace tarvintel_ui::dialogs
