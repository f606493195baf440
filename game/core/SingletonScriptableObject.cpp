/*
 * Reduces a type's demangled name to its bare class name in a single scan that tracks template
 * nesting.
 */
#include "core/SingletonScriptableObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace singletonname {

std::string SimpleClassName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it is released with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // The last "::" outside template arguments starts the simple name; template arguments go.
    int depth = 0;
    size_t start = 0;
    size_t end = full.size();
    // For "a::Box<b::C>" start becomes 3 and end 6, giving "Box"; the inner "::" is ignored at
    // depth 1.
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<') {
            if (depth == 0) end = i;
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            start = i + 2;
            // Undoes the cut made at an enclosing template: "A<int>::B" gives "B".
            end = full.size();
            ++i;
        }
    }
    if (end < start) end = full.size();
    return full.substr(start, end - start);
}

}  // namespace singletonname
