/*
 * Under the mutex, set insertion reports whether a name is new.
 */
#include "engine/movie/MovieFaultLog.h"

namespace Theora {

bool MovieFaultLog::firstAsk(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    return names_.insert(name).second;
}

}  // namespace Theora
