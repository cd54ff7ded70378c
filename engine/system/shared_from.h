#pragma once
// A strong reference to an object that shared pointers own elsewhere, taken from its own weak
// one: null for a null object or one no shared pointer owns. Code that calls a script while it
// still needs the object holds one, since the script may drop the object's last owner.
#include <memory>

namespace Orvex::System {

template <typename T>
std::shared_ptr<T> sharedFrom(T* object) {
    return object != nullptr ? object->weak_from_this().lock() : nullptr;
}

}  // namespace Orvex::System
