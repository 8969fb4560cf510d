// For ./bench: the reference a headless run that quits at once is measured
// beside, a C++ program that only returns (loading the C++ library as the
// game does).

#include <string>

int main(int argc, char** argv) { return std::string(argc > 1 ? argv[1] : "").size() > 1000 ? 1 : 0; }
