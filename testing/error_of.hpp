#pragma once
#include <functional>

#include "console/errors.hpp"

namespace console {

// The number of the run-time error `fn` raises; 0 when it raises none.
inline int errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The exit status `fn` ends the program with; -1 when it does not end it.
inline int exitStatusOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

}  // namespace console
