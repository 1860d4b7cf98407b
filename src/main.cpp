#include "main10.hpp"

// The process exits with the run's status: RunEnded's status, or 0.
int main() { return kest::RUN_MAIN10(); }
