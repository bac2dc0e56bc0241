// What an exception that nobody caught prints as the program ends, in place of libstdc++'s
// own handler, which names the exception's type through the C++ demangler: some 50 KB of
// marvane.exe's size limit, for a line that a program without a console seldom shows. The
// type keeps its mangled name (c++filt -t reads it).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>

namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    if (const std::type_info *type = abi::__cxa_current_exception_type()) {
        std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
        try {
            throw;
        } catch (const std::exception &exception) {
            std::fprintf(stderr, "  what():  %s\n", exception.what());
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}
} // namespace __gnu_cxx
