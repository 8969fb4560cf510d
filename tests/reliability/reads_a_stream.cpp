// For ./bench: a reference for the peak memory of a headless run, a C++
// program that reads one word through a std::istream and returns: the C++
// library with its streams and locale set up, as any program pays that reads
// a file through a stream.

#include <sstream>
#include <string>

int main(int argc, char** argv) {
    std::istringstream in(argc > 0 ? argv[0] : "");
    std::string word;
    in >> word;
    return word.size() > 1000 ? 1 : 0;
}
