#pragma once
// The movies already named as ones that cannot be opened. A scene entered again (the title,
// whose backdrop is a movie) asks for its movie again with a new player; the players of a run
// share one log, so that a missing movie is named once a run, not at every entry. Players on
// different threads may ask at the same time.
#include <mutex>
#include <set>
#include <string>

namespace Theora {

class MovieFaultLog {
public:
    // True the first time that name is asked for, false every time after.
    bool firstAsk(const std::string& name);

private:
    std::mutex lock_;
    std::set<std::string> names_;
};

}  // namespace Theora
