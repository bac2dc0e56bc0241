#include <cstdlib>
#include <exception>

// libstdc++'s own handler names the uncaught exception's type, with its demangler (45 KB
// under the size limit); a program without a console has nowhere to write it.
namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = std::abort;
}
