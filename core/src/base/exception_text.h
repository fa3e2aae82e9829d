#pragma once

#include <exception>
#include <string>

namespace tarvintel_core {

// Inside a catch block: the message of the exception being handled, or
// "未知异常" for one that is no std::exception. Readers of outside text end
// in `catch (...)` with it, so that no exception of any kind (a JSON
// library's range or type error, an allocation failure) leaves them.
inline std::string current_exception_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "未知异常";
    }
}

}  // namespace tarvintel_core
