// What std::terminate calls in QuilloLLK.exe: abort, as libstdc++'s own
// handler does after it has written the exception's name to standard error,
// which a GUI program does not have; that write pulls in a C++ name
// demangler and a printf engine, a quarter of the exe.
#include <cstdlib>
#include <exception>

void __gnu_cxx::__verbose_terminate_handler() { std::abort(); }
