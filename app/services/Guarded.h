// Runs a slot or continuation so that an escaping exception is logged under
// "async" instead of ending the process from inside the event loop.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include "util/ErrorLog.h"

inline void guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ErrorLog::instance().add(e, std::nullopt, QStringLiteral("async"));
    } catch (...) {
        ErrorLog::instance().add(QStringLiteral("unknown error"), std::nullopt, QStringLiteral("async"));
    }
}
