#include "commands/main10/main10.hpp"

int main() { return kest::RUN_MAIN10(); }
